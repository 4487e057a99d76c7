/*
 * Draws each byte of a string as one cell cut from a grid image, so a UTF-8 character of several
 * bytes takes several cells. Setting the map or the text ends in updateSize, which keeps the
 * content size in step with both. draw then spreads the cells over whatever the content size is at
 * that time.
 */
#include "engine/drawing/LabelAtlas.h"

#include <vector>

#include "engine/director/Director.h"
#include "engine/drawing/QuadBuilderInternal.h"
#include "engine/nodes/Renderer.h"
#include "engine/render/TextureCache.h"

namespace engine {

LabelAtlas* LabelAtlas::create(const std::string& text, const std::string& charMapFile,
                               int itemWidth, int itemHeight, char startChar) {
    auto* label = new LabelAtlas();
    if (!label->init() || !label->setCharMap(charMapFile, itemWidth, itemHeight, startChar)) {
        delete label;
        return nullptr;
    }
    label->setAnchorPoint(Vec2(0.5f, 0.5f));
    label->setString(text);
    label->autorelease();
    return label;
}

bool LabelAtlas::setCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
                            char startChar) {
    // The checks come before the first assignment, so a failed call leaves the old map whole. They
    // also ensure that a non-null texture_ comes with item sizes above 0, which draw divides by.
    if (itemWidth <= 0 || itemHeight <= 0) {
        return false;
    }
    Texture* texture = TextureCache::getInstance().addImage(charMapFile);
    if (!texture) {
        return false;
    }
    texture_ = texture;
    itemWidth_ = itemWidth;
    itemHeight_ = itemHeight;
    startChar_ = startChar;
    updateSize();
    return true;
}

void LabelAtlas::setString(const std::string& text) {
    text_ = text;
    updateSize();
}

void LabelAtlas::updateSize() {
    const float factor = Director::getInstance().getContentScaleFactor();
    const float scale = factor > 0 ? factor : 1;
    setContentSize(
        Size(float(text_.size()) * float(itemWidth_) / scale, float(itemHeight_) / scale));
}

void LabelAtlas::draw(Renderer& renderer, const AffineTransform& transform) {
    if (!texture_ || text_.empty()) {
        return;
    }
    const int columns = texture_->getPixelsWide() / itemWidth_;
    const int rows = texture_->getPixelsHigh() / itemHeight_;
    const Size& size = getContentSize();
    // Taken from the content size and not from itemWidth_, so a size set by hand stretches the
    // cells.
    const float cellWidth = size.width / float(text_.size());
    const Color4B tint = detail::displayedTint(getDisplayedColor(), getDisplayedOpacity());
    std::vector<Quad> quads;
    quads.reserve(text_.size());
    for (std::size_t i = 0; i < text_.size(); ++i) {
        // The casts keep bytes above 127 from turning negative where char is signed. With
        // startChar_ '0', the character '7' gives 55 - 48 = 7; in a map with 4 columns of 16 x 20
        // cells that is column 3, row 1, so the source starts at (48, 20).
        const int index =
            static_cast<unsigned char>(text_[i]) - static_cast<unsigned char>(startChar_);
        if (index < 0 || columns <= 0 || index >= columns * rows) {
            continue;
        }
        const Rect source(float(index % columns * itemWidth_), float(index / columns * itemHeight_),
                          float(itemWidth_), float(itemHeight_));
        const Rect target(cellWidth * float(i), 0, cellWidth, size.height);
        quads.push_back(detail::textureQuad(*texture_, source, transform, target, tint));
    }
    renderer.drawQuads(*texture_, quads.data(), quads.size(), BlendMode::Alpha);
}

}  // namespace engine
