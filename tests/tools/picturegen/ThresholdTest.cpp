// Thresholding on coverage grids made by hand, where the right answer is known.
#include <gtest/gtest.h>

#include <set>

#include "GlyphRaster.h"
#include "Threshold.h"

namespace picturegen {
namespace {

// A board whose coverage is `value` on the listed blocks and 0 elsewhere, with the listed
// reference blocks as the glyph's true shape.
Coverage makeCoverage(int w, int h, const std::vector<std::pair<int, int>>& blocks, float value,
                      const std::vector<std::pair<int, int>>& referenceBlocks) {
    Coverage c;
    c.width = w;
    c.height = h;
    // Blocks are stored row by row, so block (x, y) sits at y * w + x.
    c.blocks.assign(static_cast<std::size_t>(w) * h, 0.0f);
    for (auto [x, y] : blocks) {
        c.blocks[static_cast<std::size_t>(y) * w + x] = value;
    }
    c.reference = Grid(w * kReferenceScale, h * kReferenceScale);
    // The reference grid is kReferenceScale times finer each way, so one listed block fills a
    // whole square of its cells.
    for (auto [x, y] : referenceBlocks) {
        for (int fy = 0; fy < kReferenceScale; ++fy) {
            for (int fx = 0; fx < kReferenceScale; ++fx) {
                c.reference
                    .bits[c.reference.index(x * kReferenceScale + fx, y * kReferenceScale + fy)] =
                    1;
            }
        }
    }
    // The glyph is declared as large as the board, even when the listed blocks cover only part of
    // it.
    c.glyphWidth = w;
    c.glyphHeight = h;
    return c;
}

// Both corners are included: rect(4, 5, 6, 5) gives three blocks.
std::vector<std::pair<int, int>> rect(int x0, int y0, int x1, int y1) {
    std::vector<std::pair<int, int>> out;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            out.emplace_back(x, y);
        }
    }
    return out;
}

TEST(Threshold, KeepsAThinStrokeThatAHalfCutWouldDrop) {
    // An outlined square whose strokes cover only 35% of their blocks: a fixed cut at 0.5 would
    // leave an empty board.
    std::vector<std::pair<int, int>> ring;
    // Each corner is added twice, which makes 40 entries for 36 different blocks. makeCoverage
    // assigns rather than adds, so a repeated block still has coverage 0.35.
    for (int i = 1; i <= 10; ++i) {
        ring.insert(ring.end(), {{i, 1}, {i, 10}, {1, i}, {10, i}});
    }
    const Coverage c = makeCoverage(12, 12, ring, 0.35f, ring);
    const ThresholdResult r = thresholdCoverage(c);
    EXPECT_EQ(r.verdict, Verdict::Ok);
    EXPECT_LE(r.rendering.threshold, 0.35);
    for (auto [x, y] : ring) {
        EXPECT_TRUE(r.rendering.grid.at(x, y)) << x << "," << y;
    }
    // The set drops the repeated corners. As every ring block is already known to be black, an
    // equal count proves that nothing outside the ring is.
    EXPECT_EQ(r.rendering.grid.blackCount(),
              static_cast<int>(std::set(ring.begin(), ring.end()).size()));
}

TEST(Threshold, JudgesPictures) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> blocks;
        Verdict verdict;
    };
    // Every second block both ways: 36 blocks that do not touch even at their corners. The ring in
    // the test above has 36 black blocks too and passes, so the amount of black alone cannot
    // explain the Noisy verdict.
    std::vector<std::pair<int, int>> specks;
    for (int y = 0; y < 12; y += 2) {
        for (int x = 0; x < 12; x += 2) {
            specks.emplace_back(x, y);
        }
    }
    const std::vector<Case> cases{
        {"a filled board is a blot", rect(0, 0, 11, 11), Verdict::Blob},
        {"one short bar is too little", rect(4, 5, 6, 5), Verdict::Sparse},
        {"scattered single blocks are noise", specks, Verdict::Noisy},
        {"a thick cross reads",
         [] {
             // The two 40-block bars share the 16 blocks in the middle, so the cross covers 64 of
             // 144.
             auto v = rect(4, 1, 7, 10);
             auto h = rect(1, 4, 10, 7);
             v.insert(v.end(), h.begin(), h.end());
             return v;
         }(),
         Verdict::Ok},
    };
    for (const Case& c : cases) {
        // Full coverage, with the same blocks as reference, leaves no faint edges, so the verdict
        // rests on the shape alone.
        const Coverage coverage = makeCoverage(12, 12, c.blocks, 1.0f, c.blocks);
        EXPECT_EQ(thresholdCoverage(coverage).verdict, c.verdict) << c.what;
    }
}

// A board without any coverage has its own verdict, apart from Sparse, which the short bar above
// gets with three blocks.
TEST(Threshold, EmptyCoverageIsEmpty) {
    const Coverage c = makeCoverage(10, 10, {}, 0.0f, {});
    EXPECT_EQ(thresholdCoverage(c).verdict, Verdict::Empty);
}

}  // namespace
}  // namespace picturegen
