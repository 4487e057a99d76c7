#include "engine/render/TextureCache.h"

#include "engine/core/Log.h"
#include "engine/render/PngDecode.h"
#include "engine/storage/FileUtils.h"

namespace engine {

TextureCache& TextureCache::getInstance() {
    static TextureCache cache;
    return cache;
}

Texture* TextureCache::addImage(const std::string& filename) {
    const std::string path = FileUtils::getInstance()->fullPathForFilename(filename);
    if (path.empty()) {
        logWarning("TextureCache: no image \"" + filename + "\"");
        return nullptr;
    }
    if (auto found = textures_.find(path); found != textures_.end()) {
        return found->second.get();
    }
    // A sheet is decoded when it is first drawn and given up once on the GPU, so the large
    // sheets never sit in memory all at once, and headless runs never decode them.
    const std::string bytes = FileUtils::getInstance()->getDataFromFile(path);
    int width = 0, height = 0;
    Texture* texture = nullptr;
    if (probeRgbaPng(bytes, width, height)) {
        texture = Texture::createFromFile(width, height, true, path);
    } else {
        Image image;
        if (!image.initWithData(bytes)) {
            logWarning("TextureCache: cannot decode \"" + filename + "\"");
            return nullptr;
        }
        texture = Texture::create(std::move(image), path);
    }
    textures_[path] = texture;
    return texture;
}

Texture* TextureCache::getTextureForKey(const std::string& filename) const {
    const std::string path = FileUtils::getInstance()->fullPathForFilename(filename);
    auto found = textures_.find(path);
    return found == textures_.end() ? nullptr : found->second.get();
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second->getReferenceCount() == 1) {
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAllTextures() {
    textures_.clear();
}

}  // namespace engine
