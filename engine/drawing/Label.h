#pragma once

#include <string>

#include "engine/core/RefPtr.h"
#include "engine/nodes/Node.h"
#include "engine/render/TextRasterizer.h"
#include "engine/render/Texture.h"

namespace engine {

// Text in a system font, laid out and rasterised by Pango / Cairo at the font size times the
// content scale factor, so it is sharp at both art scales and the same size in points. The
// content size is the text's size, or the dimensions where given (width: wrap there, breaking
// inside words when needed; height: the box, 0 for as tall as the text). Known headless.
// The glyphs take the text colour, tinted by the node's displayed colour and opacity.
class Label : public Node {
public:
    static Label* createWithSystemFont(
        const std::string& text, const std::string& fontName, float fontSize,
        const Size& dimensions = Size(), TextAlignment alignment = TextAlignment::Left,
        VerticalTextAlignment verticalAlignment = VerticalTextAlignment::Top);

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setSystemFontName(const std::string& fontName);
    const std::string& getSystemFontName() const { return fontName_; }
    void setSystemFontSize(float size);
    float getSystemFontSize() const { return fontSize_; }
    void setDimensions(float width, float height);
    Size getDimensions() const { return dimensions_; }
    void setAlignment(TextAlignment alignment);
    TextAlignment getAlignment() const { return alignment_; }
    void setVerticalAlignment(VerticalTextAlignment alignment);
    void setTextColor(const Color4B& color) { textColor_ = color; }
    const Color4B& getTextColor() const { return textColor_; }

    // The rasterised text (null for empty text).
    Texture* getTexture() const { return texture_.get(); }

    void draw(Renderer& renderer, const AffineTransform& transform) override;

private:
    Label() = default;
    void relayout();

    std::string text_;
    std::string fontName_;
    float fontSize_ = 12;
    Size dimensions_;
    TextAlignment alignment_ = TextAlignment::Left;
    VerticalTextAlignment verticalAlignment_ = VerticalTextAlignment::Top;
    Color4B textColor_{255, 255, 255, 255};
    RefPtr<Texture> texture_;
    // The content scale factor the texture was made for.
    float rasterScale_ = 1;
};

}  // namespace engine
