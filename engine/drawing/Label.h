#pragma once

#include <memory>
#include <string>

#include "engine/core/RefPtr.h"
#include "engine/nodes/Node.h"
#include "engine/render/TextPages.h"
#include "engine/render/TextRasterizer.h"
#include "engine/render/Texture.h"

namespace engine {

// Text in a system font, laid out and rasterised by Pango / Cairo at the font size times the
// content scale factor, so it is sharp at both art scales and the same size in points. The
// content size is the text's size, or the dimensions where given (width: wrap there, breaking
// inside words when needed; height: the box, 0 for as tall as the text). Known headless.
// The glyphs take the text colour, tinted by the node's displayed colour and opacity. Small
// texts live on the shared text pages (TextPages.h), so labels batch with each other.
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

    // The texture holding the rasterised text (null for empty text): a shared text page or a
    // texture of its own; the text is the part getTextureRect of it.
    Texture* getTexture() const;
    Rect getTextureRect() const;
    // A copy of the rasterised text alone (empty for empty text).
    Image getTextImage() const;

    void draw(Renderer& renderer, const AffineTransform& transform) override;

private:
    Label() = default;
    void relayout();
    // Makes the pixels of the text laid out last, once.
    void raster() const;

    std::string text_;
    std::string fontName_;
    float fontSize_ = 12;
    Size dimensions_;
    TextAlignment alignment_ = TextAlignment::Left;
    VerticalTextAlignment verticalAlignment_ = VerticalTextAlignment::Top;
    Color4B textColor_{255, 255, 255, 255};
    // The style the text was laid out in, and whether its pixels are still to be made.
    TextStyle style_;
    mutable bool rasterPending_ = false;
    mutable RefPtr<Texture> texture_;
    // The text's place on a shared page; null when it has a texture of its own.
    mutable std::unique_ptr<TextPages::Region> region_;
    // The content scale factor the texture was made for.
    float rasterScale_ = 1;
};

}  // namespace engine
