#pragma once

#include <map>
#include <string>

#include "engine/core/RefPtr.h"
#include "engine/render/Texture.h"

namespace engine {

// Textures loaded from image files, one per resolved path, kept until removed. Main thread.
class TextureCache {
public:
    static TextureCache& getInstance();

    // The texture of an image file found through the search paths (loaded on first request);
    // null, with a warning, when the file is missing or does not decode.
    Texture* addImage(const std::string& filename);
    // The cached texture for that name, or null; never loads.
    Texture* getTextureForKey(const std::string& filename) const;

    // Pixels made elsewhere (a picture the game was given), kept under `key` and replacing what
    // the key held, so every sprite that shows the picture shares one texture; null when the
    // image is empty.
    Texture* addPicture(const std::string& key, Image image);
    // The texture kept under that key by addPicture, or null.
    Texture* getPicture(const std::string& key) const;

    // Drops textures nobody else holds.
    void removeUnusedTextures();
    void removeAllTextures();
    std::size_t getTextureCount() const { return textures_.size() + pictures_.size(); }

private:
    TextureCache() = default;

    std::map<std::string, RefPtr<Texture>> textures_;
    std::map<std::string, RefPtr<Texture>> pictures_;
};

}  // namespace engine
