// Which entries stand on which level, and the angles of folded and fanned stacks.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/map/AvatarPlan.h"

namespace vantorelle {
namespace {

// The lean is (tag + 1) / 2 in whole degrees, to the plus side for odd tags: tag 5 gives 3, tag 6
// gives -3. The expected list needs a value for every tag below kMaxStackAvatars.
TEST(AvatarPlan, FoldedAvatarsLeanAlternatelyByOneMoreDegreeEveryPair) {
    const float kExpected[] = {0, 1, -1, 2, -2, 3, -3, 4};
    for (int tag = 0; tag < kMaxStackAvatars; ++tag) {
        EXPECT_FLOAT_EQ(foldedRotation(tag), kExpected[tag]) << tag;
    }
}

// The step is 360 / count, taken alternately to both sides: tag 5 of 8 is three steps of 45, so
// 135. With an even count the last avatar has no partner and stands at 180.
TEST(AvatarPlan, FannedAvatarsSpreadOverTheFullCircle) {
    struct Case {
        int count;
        std::vector<float> angles;
    };
    const Case kCases[] = {
        {2, {0, 180}},
        {3, {0, 120, -120}},
        {4, {0, 90, -90, 180}},
        {8, {0, 45, -45, 90, -90, 135, -135, 180}},
    };
    for (const Case& c : kCases) {
        for (int tag = 0; tag < c.count; ++tag) {
            EXPECT_FLOAT_EQ(fannedRotation(tag, c.count), c.angles[static_cast<std::size_t>(tag)])
                << "count " << c.count << ", tag " << tag;
        }
    }
}

// Members are indices into the levels list, not levels. With 1138 levels the last valid one is
// 1137. In the full stack, indices 8 and 10 are turned away from level 3, while index 9 still gets
// level 7.
TEST(AvatarPlan, StacksFollowTheListOrderOnEachRealLevel) {
    struct Stack {
        int level;
        std::vector<std::size_t> members;
        bool operator==(const Stack&) const = default;
    };
    struct Case {
        const char* name;
        std::vector<int> levels;
        int levelCount;
        std::vector<Stack> stacks;
    };
    const Case kCases[] = {
        {"NoEntries", {}, 1138, {}},
        {"ByAscendingLevel", {5, 2, 5}, 1138, {{2, {1}}, {5, {0, 2}}}},
        {"OffTheMap", {-1, 1138, 1200, 1137}, 1138, {{1137, {3}}}},
        {"NoMarkers", {0, 0}, 0, {}},
        // A full stack turns the ninth away; entries after it still stand on their levels.
        {"FullStack",
         {3, 3, 3, 3, 3, 3, 3, 3, 3, 7, 3},
         1138,
         {{3, {0, 1, 2, 3, 4, 5, 6, 7}}, {7, {9}}}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<Stack> got;
        for (const AvatarStackPlan& plan : planAvatarStacks(c.levels, c.levelCount)) {
            got.push_back({plan.level, plan.members});
        }
        EXPECT_EQ(got, c.stacks);
    }
}

}  // namespace
}  // namespace vantorelle
