/*
 * Turns per-block coverage into a black and white grid and judges whether the result still reads
 * as the drawing. thresholdCoverage tries a ladder of cut-offs, has measure score each cut against
 * the fine reference shape, and keeps the one with the lowest cost. The verdict is then given to
 * that one cut. The reference counts, glyph box and wanted topology are worked out once and shared
 * by all the cuts. removeSpecks and blockOverlap stand apart from this path and work on finished
 * grids.
 */
#include "Threshold.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace picturegen {

namespace {

// Ascending, so cuts run from the fullest to the thinnest picture: a block black at one threshold
// is black at each lower one.
constexpr std::array<double, 11> kThresholds{0.20, 0.25, 0.30, 0.35, 0.40, 0.45,
                                             0.50, 0.55, 0.60, 0.65, 0.70};
constexpr double kPreferredThreshold = 0.45;

// Limits of an acceptable picture.
constexpr double kMaxDensity = 0.62;
constexpr double kMinDensity = 0.10;
constexpr double kMinOverlap = 0.55;

// A glyph filling most of its own box reads as a blot (discs, plain polygons, symbols cut
// out of a filled shape); the smaller the board, the less of that detail survives, so small
// boards take only the more open drawings.
double maxSolidity(int width, int height) {
    // A shorter side of 10 or less allows 0.58, 15 allows 0.64, and the cap of 0.72 holds from 22
    // up.
    return std::clamp(0.58 + 0.012 * (std::min(width, height) - 10), 0.58, 0.72);
}

Grid cut(const Coverage& coverage, double threshold) {
    Grid grid(coverage.width, coverage.height);
    for (std::size_t i = 0; i < grid.bits.size(); ++i) {
        grid.bits[i] = coverage.blocks[i] >= threshold ? 1 : 0;
    }
    return grid;
}

// Reference cells that are black inside each block: the overlap of a picture with the
// reference shape then costs one pass over the blocks.
std::vector<int> referencePerBlock(const Coverage& coverage) {
    std::vector<int> counts(coverage.blocks.size(), 0);
    const Grid& ref = coverage.reference;
    for (int y = 0; y < ref.height; ++y) {
        for (int x = 0; x < ref.width; ++x) {
            if (ref.at(x, y)) {
                ++counts[static_cast<std::size_t>(y / kReferenceScale) * coverage.width +
                         x / kReferenceScale];
            }
        }
    }
    return counts;
}

// Intersection over union of the picture, scaled up, with the reference shape.
double overlapWith(const Grid& grid, const std::vector<int>& perBlock) {
    // A black block adds its black reference cells to the intersection and all its cells to the
    // union; a white block adds just the reference cells it misses, to the union.
    constexpr int kCells = kReferenceScale * kReferenceScale;
    long inter = 0;
    long uni = 0;
    for (std::size_t i = 0; i < grid.bits.size(); ++i) {
        inter += grid.bits[i] ? perBlock[i] : 0;
        uni += grid.bits[i] ? kCells : perBlock[i];
    }
    return uni == 0 ? 0.0 : static_cast<double>(inter) / static_cast<double>(uni);
}

// The blocks the fitted glyph box touches, as a mask.
std::vector<std::uint8_t> glyphBox(const Coverage& coverage) {
    // Rounded outwards so that partly touched blocks belong to the box: a glyph 5.6 blocks high on
    // a board of 10 spans 2.2 to 7.8, giving rows 2 to 7.
    std::vector<std::uint8_t> box(coverage.blocks.size(), 0);
    const double x0 = (coverage.width - coverage.glyphWidth) / 2;
    const double y0 = (coverage.height - coverage.glyphHeight) / 2;
    const int bx0 = static_cast<int>(std::floor(x0));
    const int by0 = static_cast<int>(std::floor(y0));
    const int bx1 = static_cast<int>(std::ceil(x0 + coverage.glyphWidth));
    const int by1 = static_cast<int>(std::ceil(y0 + coverage.glyphHeight));
    for (int y = std::max(0, by0); y < std::min(coverage.height, by1); ++y) {
        for (int x = std::max(0, bx0); x < std::min(coverage.width, bx1); ++x) {
            box[static_cast<std::size_t>(y) * coverage.width + x] = 1;
        }
    }
    return box;
}

// How much of the reference's white inside the glyph box stays white: low when counters and
// gaps close up and the drawing turns into a blot.
double opennessOf(const Grid& grid, const std::vector<int>& perBlock,
                  const std::vector<std::uint8_t>& box) {
    // White outside the box is skipped, since empty margins would otherwise raise the score of a
    // closed-up drawing. A box with no white in the reference has nothing to lose and scores 1.
    constexpr int kCells = kReferenceScale * kReferenceScale;
    long kept = 0;
    long all = 0;
    for (std::size_t i = 0; i < grid.bits.size(); ++i) {
        if (!box[i]) {
            continue;
        }
        const int white = kCells - perBlock[i];
        all += white;
        kept += grid.bits[i] ? 0 : white;
    }
    return all == 0 ? 1.0 : static_cast<double>(kept) / static_cast<double>(all);
}

// perBlock and box must come from this same coverage, as they are indexed block by block alongside
// the grid.
Rendering measure(const Coverage& coverage, const std::vector<int>& perBlock,
                  const std::vector<std::uint8_t>& box, double threshold, const Topology& wanted) {
    Rendering r;
    r.threshold = threshold;
    r.grid = cut(coverage, threshold);
    r.density = static_cast<double>(r.grid.blackCount()) / static_cast<double>(r.grid.bits.size());
    // Density is measured against the board, solidity against the fitted glyph, so a narrow but
    // solid drawing has low density and high solidity. The floor of 1 keeps a tiny glyph area from
    // inflating the ratio.
    r.solidity = static_cast<double>(r.grid.blackCount()) /
                 std::max(1.0, coverage.glyphWidth * coverage.glyphHeight);
    r.overlap = overlapWith(r.grid, perBlock);
    r.openness = opennessOf(r.grid, perBlock, box);
    const Topology got = topology(r.grid, 2);
    // Differences add up without cancelling: one piece with two holes wanted, two pieces with none
    // found, gives 1 + 2 = 3.
    r.topologyError =
        std::abs(got.blackComponents - wanted.blackComponents) + std::abs(got.holes - wanted.holes);
    r.specks = isolatedBlack(r.grid) + isolatedWhite(r.grid);
    // The weaker of the two shares sets the base: overlap 0.8, openness 0.9, one topology error
    // and two specks give 0.8 - 0.08 - 0.08 = 0.64.
    r.legibility =
        std::max(0.0, std::min(r.overlap, r.openness) - 0.08 * r.topologyError - 0.04 * r.specks);
    return r;
}

// Lower is better: shape first, then outline overlap, then a mild pull towards the middle.
double cost(const Rendering& r) {
    // One topology error weighs as much as a third of the overlap. The threshold term is at most
    // 0.5 * 0.25 = 0.125, so it mainly settles near ties.
    return 1.0 * r.topologyError + 0.6 * r.specks + 3.0 * (1.0 - r.overlap) +
           1.5 * (1.0 - r.openness) + 0.5 * std::abs(r.threshold - kPreferredThreshold);
}

}  // namespace

std::string_view verdictName(Verdict verdict) {
    switch (verdict) {
        case Verdict::Ok:
            return "ok";
        case Verdict::Empty:
            return "empty";
        case Verdict::Blob:
            return "blob";
        case Verdict::Sparse:
            return "sparse";
        case Verdict::Noisy:
            return "noisy";
        case Verdict::Illegible:
            return "illegible";
    }
    return "unknown";
}

ThresholdResult thresholdCoverage(const Coverage& coverage) {
    return thresholdCoverage(coverage, ThresholdLimits{});
}

void removeSpecks(Grid& grid) {
    // Decisions read this untouched copy, so a block changed earlier in the scan cannot affect its
    // neighbours. Border blocks query before.at() outside the grid, so at() must accept such
    // coordinates.
    const Grid before = grid;
    for (int y = 0; y < grid.height; ++y) {
        for (int x = 0; x < grid.width; ++x) {
            int black = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    black += (dx != 0 || dy != 0) && before.at(x + dx, y + dy) ? 1 : 0;
                }
            }
            // Only the four direct neighbours matter here, and border blocks are excluded because
            // white there is open to the outside. Four black blocks around a white one touch
            // diagonally, so they stay and the centre fills.
            const bool pinhole = !before.at(x, y) && x > 0 && y > 0 && x + 1 < grid.width &&
                                 y + 1 < grid.height && before.at(x - 1, y) &&
                                 before.at(x + 1, y) && before.at(x, y - 1) && before.at(x, y + 1);
            if (before.at(x, y) && black == 0) {
                grid.bits[grid.index(x, y)] = 0;
            } else if (pinhole) {
                grid.bits[grid.index(x, y)] = 1;
            }
        }
    }
}

ThresholdResult thresholdCoverage(const Coverage& coverage, const ThresholdLimits& limits) {
    ThresholdResult result;
    if (coverage.blocks.empty() || coverage.reference.blackCount() == 0) {
        return result;
    }
    // Features smaller than a quarter of a block cannot survive on the board: ignore them.
    const Topology wanted = topology(coverage.reference, kReferenceScale * kReferenceScale / 4);
    const std::vector<int> perBlock = referencePerBlock(coverage);
    const std::vector<std::uint8_t> box = glyphBox(coverage);
    bool first = true;
    double best = 0;
    // A ladderStep of 2 tries 0.20, 0.30 and so on to 0.70, skipping 0.45. The floor of 1 keeps a
    // zero or negative step from looping forever.
    for (std::size_t at = 0; at < kThresholds.size();
         at += static_cast<std::size_t>(std::max(1, limits.ladderStep))) {
        const double t = kThresholds[at];
        Rendering r = measure(coverage, perBlock, box, t, wanted);
        const double c = cost(r);
        // The strict comparison keeps the lower threshold when costs tie.
        if (first || c < best) {
            best = c;
            result.rendering = std::move(r);
            first = false;
        }
    }
    const Rendering& r = result.rendering;
    const int black = r.grid.blackCount();
    // The order decides which reason is reported when several apply, and the rendering is returned
    // even when rejected. On a 10 x 10 board, 60 black blocks pass the density limit at 0.60 but
    // exceed the solidity limit of 0.58, so the verdict is Blob.
    if (black == 0) {
        result.verdict = Verdict::Empty;
    } else if (r.density > kMaxDensity ||
               r.solidity > maxSolidity(coverage.width, coverage.height)) {
        result.verdict = Verdict::Blob;
    } else if (r.density < kMinDensity) {
        result.verdict = Verdict::Sparse;
    } else if (r.specks > static_cast<int>(black * limits.specksPerBlack)) {
        result.verdict = Verdict::Noisy;
    } else if (r.overlap < kMinOverlap || r.openness < limits.minOpenness ||
               r.topologyError > limits.maxTopologyError) {
        result.verdict = Verdict::Illegible;
    } else {
        result.verdict = Verdict::Ok;
    }
    return result;
}

// Both inputs must hold 0 or 1, as the bitwise results are summed as counts. 1100 against 0110
// shares one of three blocks, about 0.33. Two all-white grids count as identical, and grids of
// unequal length as unrelated; equal lengths are compared by index, whatever the board shape.
double blockOverlap(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    if (a.size() != b.size()) {
        return 0.0;
    }
    int inter = 0;
    int uni = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        inter += (a[i] & b[i]);
        uni += (a[i] | b[i]);
    }
    return uni == 0 ? 1.0 : static_cast<double>(inter) / uni;
}

}  // namespace picturegen
