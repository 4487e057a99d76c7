#include "engine/render/Texture.h"

#include "engine/director/Director.h"

namespace engine {

Texture::Texture(Image image, std::string source)
    : image_(std::move(image)),
      source_(std::move(source)),
      width_(image_.getWidth()),
      height_(image_.getHeight()),
      premultiplied_(image_.hasPremultipliedAlpha()) {}

Texture::Texture(int width, int height, bool premultiplied, std::string source)
    : source_(std::move(source)), width_(width), height_(height), premultiplied_(premultiplied) {}

Texture* Texture::createFromFile(int width, int height, bool premultiplied,
                                 std::string sourcePath) {
    if (width <= 0 || height <= 0 || sourcePath.empty()) {
        return nullptr;
    }
    auto* texture = new Texture(width, height, premultiplied, std::move(sourcePath));
    texture->autorelease();
    return texture;
}

Texture* Texture::create(Image image, std::string sourcePath) {
    if (image.isEmpty()) {
        return nullptr;
    }
    auto* texture = new Texture(std::move(image), std::move(sourcePath));
    texture->autorelease();
    return texture;
}

const Image& Texture::pixelsForUpload() {
    if (image_.isEmpty() && !source_.empty()) {
        Image reloaded;
        // The same file gives the same picture; anything else is not this texture.
        if (reloaded.initWithFile(source_) && reloaded.getWidth() == width_ &&
            reloaded.getHeight() == height_) {
            image_ = std::move(reloaded);
        }
    }
    return image_;
}

void Texture::releasePixelsAfterUpload() {
    if (!source_.empty()) {
        image_ = Image();
    }
}

Texture::~Texture() {
    if (gpuOwner_ && gpuName_ != 0) {
        gpuOwner_->releaseGpuTexture(*this);
    }
}

Size Texture::getContentSize() const {
    const float factor = Director::getInstance().getContentScaleFactor();
    const float scale = factor > 0 ? factor : 1;
    return {static_cast<float>(getPixelsWide()) / scale,
            static_cast<float>(getPixelsHigh()) / scale};
}

}  // namespace engine
