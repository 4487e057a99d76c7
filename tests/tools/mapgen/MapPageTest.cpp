// The generated page on its own: determinism, markers, decorations and path dots, and the
// parameter sets that cannot give a sound page.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/tools/mapgen/PageFixture.h"
#include "tools/mapgen/MapPage.h"
#include "tools/mapgen/TmxWriter.h"

namespace vantorelle::mapgen::test {
namespace {

class ShippedPage : public ::testing::Test {
protected:
    ShippedPage() : params_(shippedParams()), page_(generateOrFail(params_)) {}

    double step() const { return params_.pageStep(); }
    Box markerBox(std::size_t i) const {
        return Box::centred(page_.levelCentre(i), page_.sizes.marker.width,
                            page_.sizes.marker.height);
    }
    Box dotBox(std::size_t i) const {
        return Box::centred(page_.dotCentre(i), page_.sizes.dot.width, page_.sizes.dot.height);
    }

    PageParams params_;
    MapPage page_;
};

TEST_F(ShippedPage, SameInputsGiveTheSameDocumentAndAnotherSeedAnother) {
    EXPECT_EQ(writeTmx(generateOrFail(params_)), writeTmx(page_));
    PageParams other = params_;
    other.seed = params_.seed + 1;
    std::string error;
    const auto reseeded = generatePage(other, artSizes(), error);
    ASSERT_TRUE(reseeded) << error;
    EXPECT_NE(writeTmx(*reseeded), writeTmx(page_));
}

TEST_F(ShippedPage, LevelMarkersLieInsideThePageUpThePath) {
    ASSERT_EQ(page_.levels.size(), static_cast<std::size_t>(params_.levelsPerPage));
    for (std::size_t i = 0; i < page_.levels.size(); ++i) {
        SCOPED_TRACE(i);
        const Box keepOut = levelKeepOut(page_.levelCentre(i), page_.sizes);
        EXPECT_GE(keepOut.left, 0);
        EXPECT_LE(keepOut.right, params_.width);
        // Every object's bottom on the page's own part: nothing is drawn twice in the overlap.
        EXPECT_GE(page_.levels[i].y, 0);
        EXPECT_LT(page_.levels[i].y, step());
        if (i > 0) {
            EXPECT_GT(page_.levels[i].y, page_.levels[i - 1].y);
        }
        // A friends' stack on one marker never covers another marker or stack, on this page
        // or across the seam.
        for (std::size_t j = i + 1; j < page_.levels.size(); ++j) {
            EXPECT_FALSE(
                overlapsRepeated(keepOut, levelKeepOut(page_.levelCentre(j), page_.sizes), step()))
                << "with " << j;
        }
    }
}

TEST_F(ShippedPage, DecorationsKeepClearOfMarkersDotsEdgesAndEachOther) {
    ASSERT_EQ(page_.decorations.size(), static_cast<std::size_t>(params_.decorations));
    for (std::size_t d = 0; d < page_.decorations.size(); ++d) {
        SCOPED_TRACE(d);
        const Decoration& decoration = page_.decorations[d];
        const Box box = decoration.box();
        EXPECT_THAT(decoration.gid, ::testing::AllOf(::testing::Ge(3), ::testing::Le(10)));
        EXPECT_GE(box.left, params_.edgeMargin);
        EXPECT_LE(box.right, params_.width - params_.edgeMargin);
        EXPECT_GE(box.bottom, 0);
        EXPECT_LT(box.bottom, step());
        for (std::size_t i = 0; i < page_.levels.size(); ++i) {
            EXPECT_FALSE(
                overlapsRepeated(box, levelKeepOut(page_.levelCentre(i), page_.sizes), step()))
                << "level " << i;
        }
        for (std::size_t i = 0; i < page_.dots.size(); ++i) {
            EXPECT_FALSE(overlapsRepeated(box, dotBox(i), step())) << "dot " << i;
        }
        for (std::size_t other = d + 1; other < page_.decorations.size(); ++other) {
            EXPECT_FALSE(overlapsRepeated(box, page_.decorations[other].box(), step()))
                << "decoration " << other;
        }
    }
}

TEST_F(ShippedPage, PathDotsRunEvenlyBetweenEveryPairOfConsecutiveLevels) {
    // Three pages of dots, so the gaps of the middle page and the one across its top seam are
    // whole; the path rises steadily, so height orders the dots along it.
    for (const Point& dot : page_.dots) {
        EXPECT_GE(dot.y, 0);
        EXPECT_LT(dot.y, step());
    }
    std::vector<Point> dots;
    for (int k = 0; k < 3; ++k) {
        for (std::size_t i = 0; i < page_.dots.size(); ++i) {
            dots.push_back({page_.dotCentre(i).x, page_.dotCentre(i).y + k * step()});
        }
    }
    std::sort(dots.begin(), dots.end(), [](Point a, Point b) { return a.y < b.y; });
    const double reach =
        (page_.sizes.marker.width / 2 + params_.dotGap + page_.sizes.dot.width) * std::sqrt(2.0);
    for (std::size_t i = 0; i < page_.levels.size(); ++i) {
        SCOPED_TRACE(i);
        const bool last = i + 1 == page_.levels.size();
        Point from = page_.levelCentre(i);
        Point to = page_.levelCentre(last ? 0 : i + 1);
        from.y += step();
        to.y += last ? 2 * step() : step();
        const Box fromBox = Box::centred(from, page_.sizes.marker.width, page_.sizes.marker.height);
        const Box toBox = Box::centred(to, page_.sizes.marker.width, page_.sizes.marker.height);
        std::vector<Point> between;
        for (const Point& dot : dots) {
            if (dot.y > from.y && dot.y < to.y) {
                between.push_back(dot);
            }
        }
        ASSERT_FALSE(between.empty());
        EXPECT_LE(std::hypot(between.front().x - from.x, between.front().y - from.y), reach);
        EXPECT_LE(std::hypot(between.back().x - to.x, between.back().y - to.y), reach);
        std::vector<double> gaps;
        for (std::size_t k = 0; k < between.size(); ++k) {
            const Box box = Box::centred(between[k], page_.sizes.dot.width, page_.sizes.dot.height);
            EXPECT_FALSE(box.overlaps(fromBox) || box.overlaps(toBox)) << "dot " << k;
            if (k + 1 < between.size()) {
                gaps.push_back(
                    std::hypot(between[k + 1].x - between[k].x, between[k + 1].y - between[k].y));
            }
        }
        if (!gaps.empty()) {
            // Even along the path (chords of equal arcs, within rounding to whole points),
            // as near the asked spacing as a whole number of dots allows.
            const auto [shortest, longest] = std::minmax_element(gaps.begin(), gaps.end());
            EXPECT_LE(*longest - *shortest, 2.5);
            EXPECT_GE(*shortest, params_.dotSpacing / 2 - 1);
            EXPECT_LE(*longest, params_.dotSpacing * 1.5 + 1);
        }
    }
}

// The defaults and the art's sizes, fixed here rather than read from the tunable file: the
// same bytes on every machine and build, recorded as a hash.
TEST(MapPage, FixedInputsGiveTheRecordedDocument) {
    const std::string document = writeTmx(generateOrFail(PageParams{}));
    std::uint64_t hash = 0xcbf29ce484222325ull;  // FNV-1a
    for (const char byte : document) {
        hash = (hash ^ static_cast<unsigned char>(byte)) * 0x100000001b3ull;
    }
    EXPECT_EQ(hash, 0xf77e802311b33406ull) << std::hex << hash;
}

// Parameter sets that cannot give a sound page are refused with a reason that names the fix.
struct UnsoundCase {
    const char* name;
    void (*change)(PageParams&);
    const char* reason;
};

class UnsoundParams : public ::testing::TestWithParam<UnsoundCase> {};

TEST_P(UnsoundParams, AreRefusedWithTheReason) {
    PageParams params = shippedParams();
    GetParam().change(params);
    std::string error;
    EXPECT_FALSE(generatePage(params, artSizes(), error));
    EXPECT_THAT(error, ::testing::HasSubstr(GetParam().reason));
}

INSTANTIATE_TEST_SUITE_P(
    MapPage, UnsoundParams,
    ::testing::Values(
        // The last level on a page's last object leaves nothing for the 320-point margin.
        UnsoundCase{"LastLevelOnTheLastObject",
                    [](PageParams& p) { p.levelCount = 2 * p.levelsPerPage; }, "320 points"},
        UnsoundCase{"LastLevelTooHighUp", [](PageParams& p) { p.levelCount = p.levelsPerPage - 1; },
                    "320 points"},
        UnsoundCase{"CrowdedMarkers", [](PageParams& p) { p.levelsPerPage = 40; }, "crowd"},
        UnsoundCase{"TooManyDecorations", [](PageParams& p) { p.decorations = 300; },
                    "placed only"},
        UnsoundCase{"PathOffThePage",
                    [](PageParams& p) {
                        p.pathLeft = 0;
                        p.pathRight = 20;
                    },
                    "side"},
        UnsoundCase{"PageNotWholeTiles", [](PageParams& p) { p.pageHeight += 1; }, "tiles"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(MapPage, MissingDecorationSizesAreRefused) {
    FrameSizes sizes = artSizes();
    sizes.decorations.pop_back();
    std::string error;
    EXPECT_FALSE(generatePage(shippedParams(), sizes, error));
    EXPECT_THAT(error, ::testing::HasSubstr("decoration_frames"));
}

}  // namespace
}  // namespace vantorelle::mapgen::test
