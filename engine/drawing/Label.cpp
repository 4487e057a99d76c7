#include "engine/drawing/Label.h"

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
    rasterScale_ = factor > 0 ? factor : 1;
    TextStyle style;
    style.fontName = fontName_;
    style.fontSize = fontSize_ * rasterScale_;
    style.width = dimensions_.width * rasterScale_;
    style.height = dimensions_.height * rasterScale_;
    style.alignment = alignment_;
    style.verticalAlignment = verticalAlignment_;
    texture_ = Texture::create(rasterizeText(text_, style));
    Size size;
    if (texture_) {
        size = Size(float(texture_->getPixelsWide()) / rasterScale_,
                    float(texture_->getPixelsHigh()) / rasterScale_);
    }
    if (dimensions_.width > 0) {
        size.width = dimensions_.width;
    }
    if (dimensions_.height > 0) {
        size.height = dimensions_.height;
    }
    setContentSize(size);
}

void Label::draw(Renderer& renderer, const AffineTransform& transform) {
    if (!texture_) {
        return;
    }
    const Color3B& tint = getDisplayedColor();
    const Color4B color(multiplyChannel(textColor_.r, tint.r),
                        multiplyChannel(textColor_.g, tint.g),
                        multiplyChannel(textColor_.b, tint.b),
                        multiplyChannel(textColor_.a, getDisplayedOpacity()));
    const Rect source(0, 0, float(texture_->getPixelsWide()), float(texture_->getPixelsHigh()));
    const Rect target(0, 0, source.size.width / rasterScale_, source.size.height / rasterScale_);
    // Text made for the box's top edge: a taller box keeps the text at its top.
    const Size& content = getContentSize();
    const Rect placed(0, content.height - target.size.height, target.size.width,
                      target.size.height);
    const Quad quad = detail::textureQuad(*texture_, source, transform, placed, color);
    renderer.drawQuads(*texture_, &quad, 1, BlendMode::Alpha);
}

}  // namespace engine
