#include "engine/render/TextureCache.h"

#include <cstdint>
#include <future>

#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/render/PngDecode.h"
#include "engine/storage/FileUtils.h"

namespace engine {

namespace {

// Sheets of at least this many pixels are decoded ahead (the full-HD sheets the first frames
// draw: the map background and the controls).
constexpr std::int64_t kDecodeAheadPixels = 2 * 1024 * 1024;
// The browser build has no threads: every sheet is decoded when first drawn.
#ifdef __EMSCRIPTEN__
constexpr bool kDecodeAhead = false;
#else
constexpr bool kDecodeAhead = true;
#endif

}  // namespace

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
    std::string bytes = FileUtils::getInstance()->getDataFromFile(path);
    int width = 0, height = 0;
    Texture* texture = nullptr;
    if (probeRgbaPng(bytes, width, height)) {
        if (kDecodeAhead && std::int64_t(width) * height >= kDecodeAheadPixels &&
            Director::getInstance().hasRenderer()) {
            // The largest sheets start decoding at once on a thread of their own, while the
            // launch goes on; the first draw takes the result. Only the largest: pictures
            // decoded ahead wait in memory until they are drawn.
            texture =
                Texture::createFromFile(width, height, true, path,
                                        std::async(std::launch::async, [bytes = std::move(bytes)] {
                                            Image image;
                                            image.initWithData(bytes);
                                            return image;
                                        }));
        } else {
            texture = Texture::createFromFile(width, height, true, path);
        }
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

Texture* TextureCache::addPicture(const std::string& key, Image image) {
    if (image.isEmpty()) {
        pictures_.erase(key);
        return nullptr;
    }
    Texture* texture = Texture::create(std::move(image));
    pictures_[key] = texture;
    return texture;
}

Texture* TextureCache::getPicture(const std::string& key) const {
    auto found = pictures_.find(key);
    return found == pictures_.end() ? nullptr : found->second.get();
}

void TextureCache::removeUnusedTextures() {
    for (auto* textures : {&textures_, &pictures_}) {
        for (auto it = textures->begin(); it != textures->end();) {
            if (it->second->getReferenceCount() == 1) {
                it = textures->erase(it);
            } else {
                ++it;
            }
        }
    }
}

void TextureCache::removeAllTextures() {
    textures_.clear();
    pictures_.clear();
}

}  // namespace engine
