#pragma once

#include <string>

#include "engine/core/Geometry.h"
#include "engine/render/Image.h"

namespace engine {

enum class TextAlignment { Left, Center, Right };
enum class VerticalTextAlignment { Top, Center, Bottom };

// How a run of text is set. Sizes are in pixels of the picture made.
struct TextStyle {
    // A family name as the game gives it, optionally with a face after a dash
    // ("HelveticaNeue-Light"); resolved through fontconfig with a sans-serif fallback, so a
    // missing family never fails and characters the face lacks (CJK) come from another font.
    std::string fontName;
    float fontSize = 12;
    // Wrap width (0: one line per line break) and box height (0: as tall as the text).
    float width = 0;
    float height = 0;
    TextAlignment alignment = TextAlignment::Left;
    VerticalTextAlignment verticalAlignment = VerticalTextAlignment::Top;
};

// Lays text out with Pango and rasterises it with Cairo (in the web build: the browser's canvas
// with the page's fonts, TextRasterizerWeb.cpp): white glyphs, premultiplied alpha,
// to be tinted when drawn. Works without a GPU. The picture is the box: `width` x `height`
// when given, else the laid-out text's size rounded up; empty text gives an empty image.
Image rasterizeText(const std::string& text, const TextStyle& style);

// The size in pixels of the picture rasterizeText makes, without making it: 0 x 0 for empty
// text. Recent answers are remembered per thread (fonts do not change while the game runs).
Size measureText(const std::string& text, const TextStyle& style);
// Forgets the remembered sizes (benchmarks of a first build).
void forgetMeasuredTexts();

}  // namespace engine
