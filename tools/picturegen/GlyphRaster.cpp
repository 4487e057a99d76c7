/*
 * Fits a glyph's outline to a board and measures how much of each block it covers. The outline is
 * copied from the face in font units, scaled and centred at kSupersample sub-pixels per block
 * side, and rendered to one grey bitmap. That bitmap is summed into both results, the block
 * coverage and the finer reference grid, so the two describe the same drawing. glyphDetail sends a
 * glyph down the same path on a fixed board and scores its reference. Loading a glyph overwrites
 * the face's glyph slot, so two calls must not use one face at the same time.
 */
#include "GlyphRaster.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include FT_BITMAP_H
#include FT_OUTLINE_H

namespace picturegen {

namespace {

// Sub-pixels per block side: enough that a block's coverage is exact to about 1/64.
constexpr int kSupersample = 8;
// A reference cell has to be a whole number of sub-pixels, here 8 / 4 = 2 a side, or the cells
// would not tile the bitmap.
static_assert(kSupersample % kReferenceScale == 0);

}  // namespace

double marginFor(int width, int height) {
    // A 5x5 board gives 0.2, raised to 0.4; 15x20 gives 0.6; from 25 blocks on the shorter side it
    // stays at 1. Even a one-block side keeps 0.2 blocks for the glyph, so the scale stays
    // positive.
    return std::clamp(0.04 * std::min(width, height), 0.4, 1.0);
}

std::optional<Coverage> renderCoverage(FT_Face face, unsigned glyphIndex, int width, int height) {
    if (width < 1 || height < 1 ||
        FT_Load_Glyph(face, glyphIndex,
                      FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE || face->glyph->outline.n_points == 0) {
        return std::nullopt;
    }
    // The transforms below work in place, so they run on a copy and leave the face's own outline
    // alone. From here on every return has to release the copy first.
    FT_Outline outline;
    if (FT_Outline_New(face->glyph->library, face->glyph->outline.n_points,
                       face->glyph->outline.n_contours, &outline) != 0) {
        return std::nullopt;
    }
    FT_Outline_Copy(&face->glyph->outline, &outline);

    FT_BBox box;
    // The control box also encloses the curves' control points, so a drawing may end up slightly
    // smaller than the room it is given.
    FT_Outline_Get_CBox(&outline, &box);
    const double boxW = static_cast<double>(box.xMax - box.xMin);
    const double boxH = static_cast<double>(box.yMax - box.yMin);
    if (boxW <= 0 || boxH <= 0) {
        FT_Outline_Done(face->glyph->library, &outline);
        return std::nullopt;
    }

    // Font units to 26.6 sub-pixels: fit the box into the board less its margin.
    const double margin = marginFor(width, height);
    const double availW = (width - 2 * margin) * kSupersample;
    const double availH = (height - 2 * margin) * kSupersample;
    const double scale = std::min(availW / boxW, availH / boxH);
    // The factor 64 turns sub-pixels into 26.6 units and 65536 makes the 16.16 number FT_Matrix
    // expects. A 1000-unit square on a 10x10 board has 9.2 * 8 = 73.6 sub-pixels of room, so scale
    // is 0.0736.
    const FT_Fixed fixedScale = static_cast<FT_Fixed>(std::lround(scale * 64.0 * 65536.0));
    FT_Matrix matrix{fixedScale, 0, 0, fixedScale};
    FT_Outline_Transform(&outline, &matrix);
    // Measured again because the transform rounds the points; centring and the reported glyph size
    // use the box as it really came out.
    FT_Outline_Get_CBox(&outline, &box);
    const double fittedW = static_cast<double>(box.xMax - box.xMin);
    const double fittedH = static_cast<double>(box.yMax - box.yMin);
    const double pixelsW = static_cast<double>(width) * kSupersample * 64.0;
    const double pixelsH = static_cast<double>(height) * kSupersample * 64.0;
    // Subtracting xMin and yMin brings the box's corner to the origin, and half of the free space
    // then centres it.
    FT_Outline_Translate(&outline,
                         static_cast<FT_Pos>(std::lround((pixelsW - fittedW) / 2)) - box.xMin,
                         static_cast<FT_Pos>(std::lround((pixelsH - fittedH) / 2)) - box.yMin);

    const int fineW = width * kSupersample;
    const int fineH = height * kSupersample;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(fineW) * fineH, 0);
    FT_Bitmap bitmap;
    FT_Bitmap_Init(&bitmap);
    bitmap.rows = static_cast<unsigned>(fineH);
    bitmap.width = static_cast<unsigned>(fineW);
    bitmap.pitch = fineW;  // positive pitch: row 0 is the top of the board
    bitmap.buffer = pixels.data();
    bitmap.num_grays = 256;
    bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    const FT_Error rendered = FT_Outline_Get_Bitmap(face->glyph->library, &outline, &bitmap);
    FT_Outline_Done(face->glyph->library, &outline);
    if (rendered != 0) {
        return std::nullopt;
    }

    Coverage coverage;
    coverage.width = width;
    coverage.height = height;
    coverage.glyphWidth = fittedW / (kSupersample * 64.0);
    coverage.glyphHeight = fittedH / (kSupersample * 64.0);
    coverage.blocks.assign(static_cast<std::size_t>(width) * height, 0.0f);
    constexpr int kCell = kSupersample / kReferenceScale;
    coverage.reference = Grid(width * kReferenceScale, height * kReferenceScale);
    for (int ry = 0; ry < coverage.reference.height; ++ry) {
        for (int rx = 0; rx < coverage.reference.width; ++rx) {
            int sum = 0;
            for (int sy = 0; sy < kCell; ++sy) {
                const unsigned char* row =
                    &pixels[static_cast<std::size_t>(ry * kCell + sy) * fineW + rx * kCell];
                for (int sx = 0; sx < kCell; ++sx) {
                    sum += row[sx];
                }
            }
            // A cell of 2x2 sub-pixels sums to at most 1020 and turns black from 510 on, so exact
            // half coverage counts as black.
            coverage.reference.bits[coverage.reference.index(rx, ry)] =
                sum * 2 >= 255 * kCell * kCell ? 1 : 0;
            // A block gathers 16 cells, or 64 sub-pixels, so full coverage adds up to 1.
            coverage.blocks[static_cast<std::size_t>(ry / kReferenceScale) * width +
                            rx / kReferenceScale] +=
                static_cast<float>(sum) / (255.0f * kSupersample * kSupersample);
        }
    }
    return coverage;
}

double glyphDetail(FT_Face face, unsigned glyphIndex) {
    constexpr int kSide = 32;
    auto coverage = renderCoverage(face, glyphIndex, kSide, kSide);
    // A drawing too thin for any cell to reach half coverage also ends here, which keeps the
    // division below from dividing by zero.
    if (!coverage || coverage->reference.blackCount() == 0) {
        return std::numeric_limits<double>::infinity();
    }
    // A filled square of side n has 4n edges and area n * n, which gives 4 at any size. The margin
    // keeps the shape off the board edge, where boundaryEdges would not count its sides.
    return boundaryEdges(coverage->reference) /
           std::sqrt(static_cast<double>(coverage->reference.blackCount()));
}

}  // namespace picturegen
