#pragma once

#include <string>

#include "engine/core/Geometry.h"
#include "engine/render/TextRasterizer.h"

namespace engine::detail {

// What each text rasteriser (Pango's, the browser's) gives the shared cache of measureText: the
// size of the picture rasterizeText would make of a non-empty text, laid out afresh.
Size layOutTextSize(const std::string& text, const TextStyle& style);

// Whether the UTF-8 text holds a character of the CJK blocks (punctuation, kana, ideographs,
// full-width forms): such a text is set in the CJK face throughout, by either rasteriser.
bool hasCjk(const std::string& text);

}  // namespace engine::detail
