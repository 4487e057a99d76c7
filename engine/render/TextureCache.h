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

    // Drops textures nobody else holds.
    void removeUnusedTextures();
    void removeAllTextures();
    std::size_t getTextureCount() const { return textures_.size(); }

private:
    TextureCache() = default;

    std::map<std::string, RefPtr<Texture>> textures_;
};

}  // namespace engine
