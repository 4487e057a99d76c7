// The map's layout from a page: the markers and where the map ends, the dots and decorations,
// the background, on small pages made here and on the real page.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ArtSizes.h"
#include "PageText.h"
#include "engine/storage/FileUtils.h"
#include "engine/tmx/TmxMap.h"
#include "game/common/Cipher.h"
#include "game/map/MapPlan.h"
#include "tests/support/TestPaths.h"
#include "vantorelle/BuildSettings.h"

namespace vantorelle {
namespace {

using test::artSize;
using test::PageContent;
using test::PageObject;

constexpr float kView = 1366;

MapInput input(int levels, int passed = 0) {
    MapInput in;
    in.sceneWidth = 768;
    in.viewHeight = kView;
    in.levelCount = levels;
    in.passedCount = passed;
    in.frameSize = artSize;
    return in;
}

MapPlan plan(const PageContent& content, const MapInput& in) {
    return planMap(engine::TmxMap::parse(test::pageText(content)), in);
}

float highestLevel(const MapPlan& p) {
    float top = 0;
    for (const engine::Vec2& position : p.levelPositions) {
        top = std::max(top, position.y);
    }
    return top;
}

float highestMarker(const MapPlan& p) {
    float top = 0;
    for (const PlacedMarker& marker : p.markers) {
        top = std::max(top, marker.centre.y);
    }
    return top;
}

// Three markers rising up a 640-point page (page step 440), a dot and a decoration.
PageContent threeLevelPage() {
    PageContent content;
    content.levels = std::vector<PageObject>{{100, 40}, {300, 240}, {500, 440}};
    content.points = std::vector<PageObject>{{200, 150}, {400, 350}, {300, 20}};
    content.elements = std::vector<PageObject>{{50, 300, 3}, {600, 100, 4}};
    return content;
}

TEST(MapPlanTail, EndsThreeHundredTwentyAboveTheHighestLevelWhateverThePageHolds) {
    struct Case {
        const char* name;
        PageContent content;
        int levels;
        std::size_t placed;  // levels that get a marker
        bool reachesTop;     // placeholder markers go up to the map's top
    };
    PageContent flat = threeLevelPage();
    flat.heightTiles = 6;  // 192 points: the next page starts lower, so pages raise nothing
    const Case kCases[] = {
        // Two objects above the last level cannot reach 320 points: the next page carries on.
        {"TooFewMarkersAboveTheLastLevel", threeLevelPage(), 4, 4, true},
        // The last level on the page's last object: the margin comes from the next page.
        {"LastLevelOnTheLastObject", threeLevelPage(), 3, 3, true},
        {"LastLevelOnTheFirstObject", threeLevelPage(), 1, 1, true},
        {"ManyPages", threeLevelPage(), 50, 50, true},
        // Pages that raise nothing stop the levels where they are.
        {"PagesWithoutHeight", flat, 10, 6, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const MapPlan p = plan(c.content, input(c.levels));
        ASSERT_EQ(p.levelPositions.size(), c.placed);
        EXPECT_FLOAT_EQ(p.height, highestLevel(p) + kMapTopMargin);
        if (c.reachesTop) {
            EXPECT_GE(highestMarker(p), p.height);
        }
        // Every placeholder sits above the levels' markers in creation order and is untappable.
        for (std::size_t i = 0; i < p.markers.size(); ++i) {
            const bool level = i < c.placed;
            EXPECT_EQ(p.markers[i].kind == MarkerKind::Beyond, !level) << i;
            EXPECT_EQ(p.markers[i].tag, level ? static_cast<int>(i) : c.levels) << i;
        }
        // The dots reach the top too.
        float reach = 0;
        for (const PlacedSprite& dot : p.dots) {
            reach = std::max(reach, dot.centre.y + 7);
        }
        if (c.reachesTop) {
            EXPECT_GE(reach, p.height);
        }
    }
}

TEST(MapPlanTail, PlacesTheMarkersByThePageGeometry) {
    // Page step 440; the page is 768 wide, so there is no horizontal offset on a 768 scene.
    const MapPlan p = plan(threeLevelPage(), input(4, 1));
    ASSERT_EQ(p.levelPositions.size(), 4u);
    EXPECT_FLOAT_EQ(p.pageStep, 440);
    EXPECT_EQ(p.levelPositions[0], engine::Vec2(138, 78));
    EXPECT_EQ(p.levelPositions[3], engine::Vec2(138, 518));
    EXPECT_EQ(p.markers[0].kind, MarkerKind::Passed);
    EXPECT_EQ(p.markers[1].kind, MarkerKind::Current);
    EXPECT_EQ(p.markers[2].kind, MarkerKind::Locked);

    // A narrower page is centred; a content scale of 2 multiplies the parsed points back.
    PageContent narrow = threeLevelPage();
    narrow.widthTiles = 20;
    MapInput twice = input(1);
    twice.contentScale = 2;
    const MapPlan centred = planMap(engine::TmxMap::parse(test::pageText(narrow), 2), twice);
    ASSERT_FALSE(centred.levelPositions.empty());
    EXPECT_EQ(centred.levelPositions[0], engine::Vec2(64 + 100 + 38, 78));
}

TEST(MapPlanGroups, AMissingGroupGivesAnEmptyMap) {
    for (int missing = 0; missing < 3; ++missing) {
        SCOPED_TRACE(missing);
        PageContent content = threeLevelPage();
        (missing == 0 ? content.levels : missing == 1 ? content.points : content.elements).reset();
        const MapPlan p = plan(content, input(10));
        EXPECT_EQ(p.height, 0);
        EXPECT_TRUE(p.markers.empty());
        EXPECT_TRUE(p.levelPositions.empty());
        EXPECT_TRUE(p.dots.empty());
        EXPECT_TRUE(p.decorations.empty());
        EXPECT_TRUE(p.background.empty());
    }
}

TEST(MapPlanGroups, EmptyGroupsEndTheirLoops) {
    PageContent noLevels = threeLevelPage();
    noLevels.levels = std::vector<PageObject>{};
    const MapPlan empty = plan(noLevels, input(10));
    EXPECT_EQ(empty.height, 0);
    EXPECT_TRUE(empty.markers.empty());
    EXPECT_TRUE(empty.background.empty());

    PageContent bare = threeLevelPage();
    bare.points = std::vector<PageObject>{};
    bare.elements = std::vector<PageObject>{};
    const MapPlan p = plan(bare, input(10));
    EXPECT_EQ(p.levelPositions.size(), 10u);
    EXPECT_TRUE(p.dots.empty());
    EXPECT_TRUE(p.decorations.empty());
}

TEST(MapPlanGroups, DotsAndDecorationsGoPageByPageSortedByHeight) {
    const MapPlan p = plan(threeLevelPage(), input(4));
    ASSERT_GE(p.dots.size(), 6u);
    // The dots of each page in order of height, the page repeated every 440 points.
    const float ys[] = {27, 157, 357, 467, 597, 797};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(p.dots[i].centre.y, ys[i]) << i;
        EXPECT_EQ(p.dots[i].frame, "map-level-path.png");
    }
    ASSERT_GE(p.decorations.size(), 2u);
    EXPECT_EQ(p.decorations[0].frame, "map-decoration-2.png");  // gid 4, the lower one
    EXPECT_EQ(p.decorations[1].frame, "map-decoration-1.png");
    EXPECT_FLOAT_EQ(p.decorations[0].centre.y, 125);
}

// Where the pieces reach on screen (the scroll view at the origin) at a content offset y.
void expectCovered(const MapPlan& p, float offset) {
    float top = 0;
    for (std::size_t k = 0; k < p.background.size(); ++k) {
        EXPECT_FLOAT_EQ(p.background[k].offset, top) << k;
        EXPECT_EQ(p.background[k].frame, k % 2 == 0 ? "mbg1.png" : "mbg2.png");
        top += 1664 * p.background[k].scale;
    }
    const float shift = offset * kBackgroundRatio;
    EXPECT_LE(shift, 0) << offset;
    EXPECT_GE(shift + top, kView) << "uncovered at the offset " << offset;
}

TEST(MapPlanBackground, CoversTheWholeViewAtEveryOffsetTheMapReaches) {
    for (int levels : {1, 40, 400}) {
        SCOPED_TRACE(levels);
        const MapPlan p = plan(threeLevelPage(), input(levels));
        ASSERT_GT(p.height, 0);
        ASSERT_FALSE(p.background.empty());
        expectCovered(p, 0);
        expectCovered(p, std::min(kView - p.height, 0.0f));  // the top, by touch
        for (const engine::Vec2& level : p.levelPositions) {
            expectCovered(p, std::min(kView / 2 - level.y, 0.0f));  // a level centred by code
        }
    }
}

// Numbers far out once made building run forever (a float sum that stops growing) or ask for
// more sprites than memory holds; such pages are refused, and an ordinary page next to them
// still builds.
TEST(MapPlanBounds, PagesWithNumbersFarOutAreRefusedAndBuildingEnds) {
    struct Case {
        const char* name;
        PageContent content;
    };
    auto with = [](auto change) {
        PageContent content = threeLevelPage();
        change(content);
        return content;
    };
    const Case kCases[] = {
        {"a marker near 1e10", with([](PageContent& c) { (*c.levels)[1].y = 1e10f; })},
        {"a marker at -1e12", with([](PageContent& c) { (*c.levels)[0].y = -1e12f; })},
        {"a dot far right", with([](PageContent& c) { (*c.points)[0].x = 3e9f; })},
        {"a decoration far up", with([](PageContent& c) { (*c.elements)[0].y = 5e11f; })},
        {"a page a billion points high", with([](PageContent& c) { c.heightTiles = 1 << 25; })},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStderr();
        const MapPlan p = plan(c.content, input(1138));
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(p.height, 0);
        EXPECT_TRUE(p.markers.empty());
        EXPECT_TRUE(p.background.empty());
        EXPECT_NE(log.find("map: the map page is refused"), std::string::npos) << log;
    }
    const MapPlan ordinary = plan(threeLevelPage(), input(1138));
    EXPECT_EQ(ordinary.levelPositions.size(), 1138u);
}

TEST(MapPlanRealPage, HoldsEveryLevelAndEndsAboveTheLast) {
    engine::FileUtils::getInstance()->setSearchPaths({test::resourceDir() + "/data"});
    const std::string page = cipher::decryptBytes(
        settings::kCipherKey, engine::FileUtils::getInstance()->getDataFromFile("level.bin"));
    engine::FileUtils::destroyInstance();
    ASSERT_FALSE(page.empty()) << "level.bin is missing from " << test::resourceDir();

    const MapPlan p = planMap(engine::TmxMap::parse(page), input(1138, 5));
    ASSERT_EQ(p.levelPositions.size(), 1138u);
    EXPECT_FLOAT_EQ(p.height, highestLevel(p) + kMapTopMargin);
    EXPECT_FLOAT_EQ(p.height, p.levelPositions.back().y + kMapTopMargin);
    EXPECT_GE(highestMarker(p), p.height);
    for (std::size_t i = 1; i < p.levelPositions.size(); ++i) {
        ASSERT_GT(p.levelPositions[i].y, p.levelPositions[i - 1].y) << i;
    }
    EXPECT_GT(p.dots.size(), 1138u);
    EXPECT_FALSE(p.decorations.empty());
    for (const PlacedSprite& decoration : p.decorations) {
        ASSERT_TRUE(decoration.frame.starts_with("map-decoration-")) << decoration.frame;
    }
    expectCovered(p, kView - p.height);
    expectCovered(p, kView / 2 - p.levelPositions.back().y);
}

}  // namespace
}  // namespace vantorelle
