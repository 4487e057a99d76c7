#include "engine/render/TextureCache.h"

#include "engine/core/Log.h"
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
    Image image;
    if (!image.initWithFile(path)) {
        return nullptr;
    }
    Texture* texture = Texture::create(std::move(image), path);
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
