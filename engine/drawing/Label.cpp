/*
 * Turns a string into a textured quad in two stages. A change to the text, font, box or alignment
 * runs relayout, which measures the text, sets the content size and drops the old pixels. The
 * pixels are made by raster, which the getters of the texture and draw call first and which does
 * its work once per layout. Because it runs inside const getters, the state it fills is mutable.
 * Colour is applied at draw time, so changing it needs neither stage.
 */
#include "engine/drawing/Label.h"

#include <algorithm>
#include <cmath>

#include "engine/director/Director.h"
#include "engine/drawing/QuadBuilderInternal.h"
#include "engine/nodes/Renderer.h"

namespace engine {

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName,
                                   float fontSize, const Size& dimensions, TextAlignment alignment,
                                   VerticalTextAlignment verticalAlignment) {
    auto* label = new Label();
    if (!label->init()) {
        delete label;
        return nullptr;
    }
    label->setAnchorPoint(Vec2(0.5f, 0.5f));
    label->text_ = text;
    label->fontName_ = fontName;
    label->fontSize_ = fontSize;
    label->dimensions_ = dimensions;
    label->alignment_ = alignment;
    label->verticalAlignment_ = verticalAlignment;
    label->relayout();
    label->autorelease();
    return label;
}

void Label::setString(const std::string& text) {
    if (text != text_) {
        text_ = text;
        relayout();
    }
}

void Label::setSystemFontName(const std::string& fontName) {
    if (fontName != fontName_) {
        fontName_ = fontName;
        relayout();
    }
}

void Label::setSystemFontSize(float size) {
    if (size != fontSize_) {
        fontSize_ = size;
        relayout();
    }
}

void Label::setDimensions(float width, float height) {
    // Negative sizes become 0, which sets no limit on that axis. Clamping comes before the
    // comparison, so -5 over a stored 0 causes no new layout.
    const Size dimensions(std::max(0.f, width), std::max(0.f, height));
    if (!(dimensions == dimensions_)) {
        dimensions_ = dimensions;
        relayout();
    }
}

void Label::setAlignment(TextAlignment alignment) {
    if (alignment != alignment_) {
        alignment_ = alignment;
        relayout();
    }
}

void Label::setVerticalAlignment(VerticalTextAlignment alignment) {
    if (alignment != verticalAlignment_) {
        verticalAlignment_ = alignment;
        relayout();
    }
}

void Label::relayout() {
    const float factor = Director::getInstance().getContentScaleFactor();
    // A factor of 0 or less counts as 1, since sizes are divided by it below. Layout works in
    // pixels and the node in points: at a factor of 2 a 12 point font is laid out at 24, and a
    // measured 100 x 48 pixels becomes 50 x 24 points.
    rasterScale_ = factor > 0 ? factor : 1;
    TextStyle style;
    style.fontName = fontName_;
    style.fontSize = fontSize_ * rasterScale_;
    style.width = dimensions_.width * rasterScale_;
    style.height = dimensions_.height * rasterScale_;
    style.alignment = alignment_;
    style.verticalAlignment = verticalAlignment_;
    // Laid out now for the size; the pixels wait until the text is drawn or asked for, so the
    // many labels of a scene that never come into view cost no pixels.
    const Size pixels = measureText(text_, style);
    style_ = style;
    // Both are dropped together, so no getter can return the last text's pixels or rectangle. If
    // the text measures empty, nothing is pending and texture_ stays null.
    texture_ = nullptr;
    region_.reset();
    rasterPending_ = !pixels.isEmpty();
    Size size(pixels.width / rasterScale_, pixels.height / rasterScale_);
    if (dimensions_.width > 0) {
        size.width = dimensions_.width;
    }
    if (dimensions_.height > 0) {
        size.height = dimensions_.height;
    }
    setContentSize(size);
}

void Label::raster() const {
    if (!rasterPending_) {
        return;
    }
    rasterPending_ = false;
    Image image = rasterizeText(text_, style_);
    std::unique_ptr<TextPages::Region> region = TextPages::getInstance().add(image);
    if (region) {
        // The texture has to be read from the region before the region is moved away below.
        // Without a region the text gets its own texture, and the null region_ tells
        // getTextureRect to use all of it.
        texture_ = region->getTexture();
    } else {
        texture_ = Texture::create(std::move(image));
    }
    region_ = std::move(region);
}

Texture* Label::getTexture() const {
    raster();
    return texture_.get();
}

Rect Label::getTextureRect() const {
    raster();
    if (region_) {
        return region_->getPixelRect();
    }
    if (!texture_) {
        return {};
    }
    return Rect(0, 0, float(texture_->getPixelsWide()), float(texture_->getPixelsHigh()));
}

Image Label::getTextImage() const {
    raster();
    if (!texture_ || texture_->getImage().isEmpty()) {
        return {};
    }
    const Rect rect = getTextureRect();
    const int x = int(rect.origin.x), y = int(rect.origin.y);
    const int w = int(rect.size.width), h = int(rect.size.height);
    const Image& all = texture_->getImage();
    std::vector<std::uint8_t> pixels(std::size_t(w) * h * 4);
    for (int r = 0; r < h; ++r) {
        // Copied row by row, because a shared page can be wider than the text. With the text at
        // (10, 5) on a page 512 wide, row 2 starts at byte (7 * 512 + 10) * 4 = 14376.
        std::copy_n(
            all.getPixels().begin() + std::ptrdiff_t((std::size_t(y + r) * all.getWidth() + x) * 4),
            w * 4, pixels.begin() + std::ptrdiff_t(std::size_t(r) * w * 4));
    }
    return Image(w, h, std::move(pixels), all.hasPremultipliedAlpha());
}

void Label::draw(Renderer& renderer, const AffineTransform& transform) {
    raster();
    if (!texture_) {
        return;
    }
    const Color3B& tint = getDisplayedColor();
    const Color4B color(multiplyChannel(textColor_.r, tint.r),
                        multiplyChannel(textColor_.g, tint.g),
                        multiplyChannel(textColor_.b, tint.b),
                        multiplyChannel(textColor_.a, getDisplayedOpacity()));
    const Rect source = getTextureRect();
    // Uses the scale stored at layout, not the director's current one, so the text keeps its size
    // in points if the factor changes later.
    const Rect target(0, 0, source.size.width / rasterScale_, source.size.height / rasterScale_);
    // Text made for the box's top edge: a taller box keeps the text at its top.
    const Size& content = getContentSize();
    // Node space has y up: a box 40 high with text 20 high puts the quad at y = 20, against the
    // top edge.
    const Rect placed(0, content.height - target.size.height, target.size.width,
                      target.size.height);
    const Quad quad = detail::textureQuad(*texture_, source, transform, placed, color);
    renderer.drawQuads(*texture_, &quad, 1, BlendMode::Alpha);
}

}  // namespace engine
