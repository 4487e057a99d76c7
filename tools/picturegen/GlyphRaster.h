#pragma once

#include <optional>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Picture.h"

namespace picturegen {

// How much of each block a glyph covers once its outline is fitted to a board.
struct Coverage {
    int width = 0;  // board size in blocks
    int height = 0;
    std::vector<float> blocks;  // per block, 0 (untouched) to 1 (fully inside the outline)
    Grid reference;             // the same glyph at kReferenceScale cells per block side, cut at
                                // half coverage: the shape a thresholded picture should keep
    double glyphWidth = 0;      // the fitted glyph box, in blocks
    double glyphHeight = 0;

    float at(int x, int y) const { return blocks[static_cast<std::size_t>(y) * width + x]; }
};

inline constexpr int kReferenceScale = 4;

// Margin left around the glyph, in blocks: a little air on every board, more on big ones.
double marginFor(int width, int height);

// Fits the outline's bounding box into the board less the margin (aspect ratio kept, centred)
// and rasterises it with FreeType's anti-aliasing rasteriser. Empty when the glyph has no
// outline (a space, a bitmap-only glyph) or cannot be loaded.
std::optional<Coverage> renderCoverage(FT_Face face, unsigned glyphIndex, int width, int height);

// How busy a glyph's drawing is, independent of board size: outline length over the square
// root of the area, measured on a fixed fine grid (4 for a filled square; thin, intricate
// drawings score far higher). Infinity for a glyph without outline.
double glyphDetail(FT_Face face, unsigned glyphIndex);

}  // namespace picturegen
