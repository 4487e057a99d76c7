// The page as the map scene reads it: the document through the engine's TMX reader at both
// content scales, then laid out page after page as the map does for every level of the game.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/tmx/TmxMap.h"
#include "tests/tools/mapgen/PageFixture.h"
#include "tools/mapgen/TmxWriter.h"

namespace vantorelle::mapgen::test {
namespace {

float number(const engine::VariantMap& object, const char* key) {
    return object.at(key).asFloat();
}

class ReadPage : public ::testing::TestWithParam<float> {
protected:
    ReadPage()
        : params_(shippedParams()),
          page_(generateOrFail(params_)),
          map_(engine::TmxMap::parse(writeTmx(page_), GetParam())) {}

    const std::vector<engine::VariantMap>& objects(const char* group) const {
        const engine::TmxObjectGroup* found = map_.getObjectGroup(group);
        EXPECT_NE(found, nullptr) << group;
        static const std::vector<engine::VariantMap> none;
        return found ? found->objects : none;
    }

    // Reported position times the scale: the points the scene places the sprite's corner at.
    Point placed(const engine::VariantMap& object) const {
        return {number(object, "x") * GetParam(), number(object, "y") * GetParam()};
    }

    PageParams params_;
    MapPage page_;
    engine::TmxMap map_;
};

TEST_P(ReadPage, ReaderGivesBackThePagePointsAtEveryScale) {
    ASSERT_TRUE(map_.isValid());
    EXPECT_EQ(map_.getTileSize().width, params_.tileWidth);
    EXPECT_EQ(map_.getTileSize().height, params_.tileHeight);
    EXPECT_EQ(map_.getMapSize().width * map_.getTileSize().width, params_.width);
    EXPECT_EQ(map_.getMapSize().height * map_.getTileSize().height, params_.pageHeight);

    const auto& levels = objects("Level");
    ASSERT_EQ(levels.size(), page_.levels.size());
    for (std::size_t i = 0; i < levels.size(); ++i) {
        EXPECT_FLOAT_EQ(placed(levels[i]).x, page_.levels[i].x) << i;
        EXPECT_FLOAT_EQ(placed(levels[i]).y, page_.levels[i].y) << i;
    }
    const auto& dots = objects("Point");
    ASSERT_EQ(dots.size(), page_.dots.size());
    for (std::size_t i = 0; i < dots.size(); ++i) {
        EXPECT_FLOAT_EQ(placed(dots[i]).y, page_.dots[i].y) << i;
    }
    const auto& elements = objects("Elements");
    ASSERT_EQ(elements.size(), page_.decorations.size());
    for (std::size_t i = 0; i < elements.size(); ++i) {
        EXPECT_EQ(elements[i].at("gid").asInt(), page_.decorations[i].gid) << i;
        EXPECT_FLOAT_EQ(placed(elements[i]).x, page_.decorations[i].corner.x) << i;
        EXPECT_FLOAT_EQ(placed(elements[i]).y, page_.decorations[i].corner.y) << i;
    }
}

// The map's own layout of markers and dots (page k drawn k page steps up), for every level
// of the game, then the path checked for gaps from the bottom of the map to its top.
TEST_P(ReadPage, RepeatedPagesGiveOneUnbrokenPathToTheTopMargin) {
    const double step = map_.getTileSize().height * map_.getMapSize().height - kPageOverlap;
    const Size marker = page_.sizes.marker;
    const Size dot = page_.sizes.dot;
    const int levelCount = params_.levelCount;
    const auto& levelObjects = objects("Level");
    ASSERT_FALSE(levelObjects.empty());

    std::vector<Point> realLevels;
    std::vector<Point> extraLevels;
    int next = 0;
    bool extra = false;
    double top = 0;
    double height = 0;
    double offset = 0;
    // A page can only fall short of the margin by looping without end; a bound shows it.
    for (int pass = 0; (next < levelCount || (extra && top < height)); ++pass) {
        ASSERT_LT(pass, levelCount) << "the layout of the levels does not end";
        for (const engine::VariantMap& object : levelObjects) {
            if (next >= levelCount) {
                if (!extra) {
                    height = top + kTopMargin;
                }
                if (top >= height) {
                    extra = true;
                    break;
                }
                extra = true;
            }
            const Point corner = placed(object);
            const Point centre{corner.x + marker.width / 2, offset + corner.y + marker.height / 2};
            top = std::max(top, centre.y);
            (extra ? extraLevels : realLevels).push_back(centre);
            if (!extra) {
                ++next;
            }
        }
        if (next < levelCount && !extra) {
            offset += step;
        }
    }
    ASSERT_EQ(realLevels.size(), static_cast<std::size_t>(levelCount));
    EXPECT_DOUBLE_EQ(height, realLevels.back().y + kTopMargin);
    EXPECT_GE(top, height);

    std::vector<engine::VariantMap> dotObjects = objects("Point");
    std::sort(dotObjects.begin(), dotObjects.end(),
              [](const auto& a, const auto& b) { return number(a, "y") < number(b, "y"); });
    std::vector<Point> path = realLevels;
    path.insert(path.end(), extraLevels.begin(), extraLevels.end());
    double reach = 0;
    for (double pageOffset = 0; reach < height; pageOffset += step) {
        for (const engine::VariantMap& object : dotObjects) {
            if (reach >= height) {
                break;
            }
            const Point corner = placed(object);
            const Point centre{corner.x + dot.width / 2, pageOffset + corner.y + dot.height / 2};
            reach = std::max(reach, centre.y + dot.height / 2);
            path.push_back(centre);
        }
    }
    std::sort(path.begin(), path.end(), [](Point a, Point b) { return a.y < b.y; });
    // Markers and dots follow each other closely everywhere, seams included: no jump longer
    // than from a marker's centre past its edge to the first dot.
    const double longest = (marker.width / 2 + params_.dotGap + dot.width) * std::sqrt(2.0) + 1;
    const auto lowestLevel = std::find_if(path.begin(), path.end(), [&](Point p) {
        return p.x == realLevels.front().x && p.y == realLevels.front().y;
    });
    for (auto it = lowestLevel; it + 1 != path.end() && (it + 1)->y <= height; ++it) {
        EXPECT_LE(std::hypot((it + 1)->x - it->x, (it + 1)->y - it->y), longest)
            << "at height " << it->y;
    }
}

INSTANTIATE_TEST_SUITE_P(MapPage, ReadPage, ::testing::Values(1.0f, 2.0f),
                         [](const auto& testCase) { return testCase.param == 1 ? "Hd" : "Fhd"; });

}  // namespace
}  // namespace vantorelle::mapgen::test
