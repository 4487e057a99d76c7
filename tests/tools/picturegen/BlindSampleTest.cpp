#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "ReviewCommands.h"

namespace picturegen {
namespace {

// A blind count must see the whole set, each level once, and a seed must give the same sheet
// again (so a count can be checked) while another seed gives another.
TEST(BlindSample, DrawsDistinctLevelsFromTheWholeSet) {
    constexpr std::size_t kTotal = 1136;
    std::set<std::size_t> everSeen;
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        const std::vector<std::size_t> sample = blindSample(kTotal, 100, seed);
        ASSERT_EQ(sample.size(), 100u);
        EXPECT_EQ(std::set<std::size_t>(sample.begin(), sample.end()).size(), 100u);
        EXPECT_TRUE(
            std::all_of(sample.begin(), sample.end(), [](std::size_t at) { return at < kTotal; }));
        // Not in level order: the numbers on the sheet say nothing of the level.
        EXPECT_FALSE(std::is_sorted(sample.begin(), sample.end()));
        EXPECT_EQ(blindSample(kTotal, 100, seed), sample);
        EXPECT_NE(blindSample(kTotal, 100, seed + 100), sample);
        everSeen.insert(sample.begin(), sample.end());
    }
    // Twenty sheets reach both ends of the set and most of it between.
    EXPECT_LT(*everSeen.begin(), 20u);
    EXPECT_GT(*everSeen.rbegin(), kTotal - 20);
    EXPECT_GT(everSeen.size(), kTotal * 3 / 4);
    EXPECT_EQ(blindSample(30, 100, 7).size(), 30u);
}

}  // namespace
}  // namespace picturegen
