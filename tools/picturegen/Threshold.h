#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "GlyphRaster.h"
#include "Picture.h"

namespace picturegen {

// Why a rendering is kept or refused.
enum class Verdict { Ok, Empty, Blob, Sparse, Noisy, Illegible };

std::string_view verdictName(Verdict verdict);

// A glyph cut into whole blocks at one threshold, with the measures used to judge it.
struct Rendering {
    Grid grid;
    double threshold = 0;
    double density = 0;     // black blocks / all blocks
    double solidity = 0;    // black blocks / blocks of the fitted glyph box
    double overlap = 0;     // intersection over union with the glyph's reference shape
    double openness = 0;    // share of the glyph's own white (counters, gaps) kept white
    int topologyError = 0;  // components and holes gained or lost against the reference
    int specks = 0;         // isolated black blocks plus pinholes
    double legibility = 0;  // 0 to 1; what the level assignment prefers
};

struct ThresholdResult {
    Verdict verdict = Verdict::Empty;
    Rendering rendering;
};

// Tries a ladder of coverage thresholds and keeps the one whose picture best keeps the glyph's
// shape: the same strokes, holes and outline, few specks. A low threshold keeps thin strokes
// that a fixed half-coverage cut would break; a high one keeps counters open. Then judges the
// winner: too dense, too sparse, too noisy or too far from the glyph is refused.
ThresholdResult thresholdCoverage(const Coverage& coverage);

// Limits of the verdict, for drawings other than glyphs: filled silhouettes lose small holes
// and spurs at any block size, which a glyph's strokes must keep.
struct ThresholdLimits {
    int maxTopologyError = 2;
    double specksPerBlack = 0.01;
    double minOpenness = 0.75;
    int ladderStep = 1;  // try every n-th threshold of the ladder
};
ThresholdResult thresholdCoverage(const Coverage& coverage, const ThresholdLimits& limits);

// Isolated black blocks cleared and pinholes filled: specks read as noise, not as detail.
void removeSpecks(Grid& grid);

// Shared black blocks over black blocks in either of two equal-sized bitmaps (1 when both are
// empty, 0 when the sizes differ): how alike two renderings look.
double blockOverlap(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b);

}  // namespace picturegen
