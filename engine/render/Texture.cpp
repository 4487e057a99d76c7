/*
 * Keeps a picture's size fixed from construction while its pixels come and go: they are given at
 * creation, decoded from a file on demand, or taken from a decode already running. A renderer
 * calls pixelsForUpload, then releasePixelsAfterUpload, which empties only textures that have a
 * source path. Textures without one can be changed later through writePixels, which gathers the
 * changes into a single dirty rectangle that takeDirtyRect hands over and resets.
 */
#include "engine/render/Texture.h"

#include <algorithm>

#include "engine/director/Director.h"

namespace engine {

// Members initialise in declaration order, image_ first, so the size and alpha flag must be read
// from image_ and not from the moved-from parameter.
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

Texture* Texture::createFromFile(int width, int height, bool premultiplied, std::string sourcePath,
                                 std::future<Image> decoding) {
    Texture* texture = createFromFile(width, height, premultiplied, std::move(sourcePath));
    if (texture) {
        texture->decoding_ = std::move(decoding);
    }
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
    // get() leaves the future invalid, so this branch runs once at most. It blocks until the
    // decode ends; a result of another size is dropped and the file is read below instead.
    if (decoding_.valid()) {
        Image decoded = decoding_.get();
        if (decoded.getWidth() == width_ && decoded.getHeight() == height_) {
            image_ = std::move(decoded);
        }
    }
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
    // Without a source path the pixels could not be rebuilt, so they stay.
    if (!source_.empty()) {
        image_ = Image();
    }
}

void Texture::writePixels(const Rect& clear, int x, int y, const Image& image) {
    if (image_.isEmpty() || !source_.empty()) {
        return;
    }
    std::vector<std::uint8_t>& pixels = image_.getPixels();
    const auto row = static_cast<std::size_t>(width_) * 4;
    // Casting drops fractions and the clamp keeps the fill inside the pixel buffer. Clearing comes
    // before copying, so new pixels survive where the two areas overlap.
    const int left = std::max(0, static_cast<int>(clear.getMinX()));
    const int top = std::max(0, static_cast<int>(clear.getMinY()));
    const int right = std::min(width_, static_cast<int>(clear.getMaxX()));
    const int bottom = std::min(height_, static_cast<int>(clear.getMaxY()));
    for (int r = top; r < bottom; ++r) {
        std::fill_n(pixels.begin() + static_cast<std::ptrdiff_t>(r * row + left * 4),
                    (right - left) * 4, std::uint8_t(0));
    }
    // Clips at the right and bottom edges: a 50 wide image at x = 1000 on a 1024 wide texture
    // copies 24 columns. A negative x or y skips the copy altogether.
    const int w = std::min(image.getWidth(), width_ - x);
    const int h = std::min(image.getHeight(), height_ - y);
    if (x >= 0 && y >= 0) {
        for (int r = 0; r < h; ++r) {
            std::copy_n(
                image.getPixels().begin() + static_cast<std::ptrdiff_t>(r * image.getWidth() * 4),
                w * 4, pixels.begin() + static_cast<std::ptrdiff_t>((y + r) * row + x * 4));
        }
    }
    // With no GPU copy yet there is nothing to patch; the first upload takes image_ as it now
    // stands.
    if (gpuName_ == 0) {
        return;
    }
    auto mark = [this](int l, int t, int r, int b) {
        if (r <= l || b <= t) {
            return;
        }
        // An empty rectangle is replaced, not merged, or its zero corner would stretch the union
        // to the origin. Otherwise the box grows: (0,0)-(10,10) with (20,30)-(40,50) gives
        // (0,0)-(40,50).
        if (dirtyRight_ <= dirtyLeft_) {
            dirtyLeft_ = l;
            dirtyTop_ = t;
            dirtyRight_ = r;
            dirtyBottom_ = b;
            return;
        }
        dirtyLeft_ = std::min(dirtyLeft_, l);
        dirtyTop_ = std::min(dirtyTop_, t);
        dirtyRight_ = std::max(dirtyRight_, r);
        dirtyBottom_ = std::max(dirtyBottom_, b);
    };
    mark(left, top, right, bottom);
    if (x >= 0 && y >= 0) {
        mark(x, y, x + w, y + h);
    }
}

bool Texture::takeDirtyRect(int& x, int& y, int& width, int& height) {
    if (dirtyRight_ <= dirtyLeft_) {
        return false;
    }
    x = dirtyLeft_;
    y = dirtyTop_;
    width = dirtyRight_ - dirtyLeft_;
    height = dirtyBottom_ - dirtyTop_;
    dirtyLeft_ = dirtyTop_ = dirtyRight_ = dirtyBottom_ = 0;
    return true;
}

Texture::~Texture() {
    // gpuOwner_ is a plain pointer, so the owner must still be alive here unless setGpuName has
    // reset it.
    if (gpuOwner_ && gpuName_ != 0) {
        gpuOwner_->releaseGpuTexture(*this);
    }
}

Size Texture::getContentSize() const {
    const float factor = Director::getInstance().getContentScaleFactor();
    // A factor of zero or less counts as 1, which avoids dividing by zero; 200 pixels at factor 2
    // give 100 points.
    const float scale = factor > 0 ? factor : 1;
    return {static_cast<float>(getPixelsWide()) / scale,
            static_cast<float>(getPixelsHigh()) / scale};
}

}  // namespace engine
