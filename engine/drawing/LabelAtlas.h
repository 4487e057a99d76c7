#pragma once

#include <string>

#include "engine/core/RefPtr.h"
#include "engine/nodes/Node.h"
#include "engine/render/Texture.h"

namespace engine {

// Text drawn from a character map: an image of equal cells, `itemWidth` x `itemHeight`
// pixels, left to right then top to bottom, the first cell showing `startChar`. Each character
// takes one cell; characters the map does not hold leave their cell empty. The content size is
// (characters x item width, item height) in points. The map can be swapped at run time.
class LabelAtlas : public Node {
public:
    // Null when the map image is missing or the item size is not positive.
    static LabelAtlas* create(const std::string& text, const std::string& charMapFile,
                              int itemWidth, int itemHeight, char startChar);

    // False, keeping the current map, when the image is missing or the size not positive.
    bool setCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, char startChar);
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    Texture* getTexture() const { return texture_.get(); }
    int getItemWidth() const { return itemWidth_; }
    int getItemHeight() const { return itemHeight_; }

    void draw(Renderer& renderer, const AffineTransform& transform) override;

private:
    LabelAtlas() = default;
    void updateSize();

    std::string text_;
    RefPtr<Texture> texture_;
    int itemWidth_ = 0;
    int itemHeight_ = 0;
    char startChar_ = 0;
};

}  // namespace engine
