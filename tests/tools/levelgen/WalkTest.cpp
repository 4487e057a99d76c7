#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/levelgen/DeducerInternal.h"
#include "tools/levelgen/Picture.h"
#include "tools/levelgen/Random.h"
#include "tools/levelgen/Walk.h"

namespace vantorelle::levelgen {
namespace {

bool meetsClues(int width, int height, const std::vector<int>& clues,
                const std::vector<std::uint8_t>& colours) {
    std::vector<bool> bits(colours.begin(), colours.end());
    const std::vector<int> counts = fullClues(width, height, bits);
    for (std::size_t block = 0; block < clues.size(); ++block) {
        if (clues[block] >= 0 && clues[block] != counts[block]) {
            return false;
        }
    }
    return true;
}

std::vector<std::uint8_t> noise(int blocks, Random& random) {
    std::vector<std::uint8_t> start(blocks);
    for (std::uint8_t& colour : start) {
        colour = static_cast<std::uint8_t>(random.below(2));
    }
    return start;
}

struct WalkCase {
    int width;
    int height;
    std::uint32_t keepPercent;  // clues of a random picture kept
    bool deduceFirst;           // walk what rules 1 and 2 leave open, or the whole board
};

class WalkFindTest : public testing::TestWithParam<WalkCase> {};

// Clues of a picture always have a solution; what the walk reports meets every clue, and a
// block it is told to hold keeps its colour.
TEST_P(WalkFindTest, FindsColoursMeetingEveryClue) {
    const WalkCase& params = GetParam();
    Random random(params.width * 131 + params.keepPercent);
    for (int round = 0; round < 8; ++round) {
        std::vector<bool> picture(params.width * params.height);
        for (std::size_t block = 0; block < picture.size(); ++block) {
            picture[block] = random.below(2) == 1;
        }
        std::vector<int> clues = fullClues(params.width, params.height, picture);
        for (int& clue : clues) {
            clue = random.below(100) < params.keepPercent ? clue : -1;
        }
        Deducer deducer(params.width, params.height, clues);
        int grade = 0;
        ASSERT_TRUE(!params.deduceFirst || deducer.deduce(2, grade));
        Walk walk(deducer);
        const long long flips = 200 * static_cast<long long>(walk.blocks().size()) + 1000;
        std::vector<std::uint8_t> colours;
        ASSERT_TRUE(
            walk.find(noise(deducer.blockCount(), random), -1, false, flips, random, colours));
        EXPECT_TRUE(meetsClues(params.width, params.height, clues, colours)) << round;
        for (int block = 0; block < deducer.blockCount(); ++block) {
            if (deducer.state(block) != Deducer::kUnknown) {
                EXPECT_EQ(colours[block], deducer.state(block)) << block;
            }
        }
        // Held at the picture's colour, a solution exists; the walk starts from the other one.
        if (!walk.blocks().empty()) {
            const int pinned =
                walk.blocks()[random.below(static_cast<std::uint32_t>(walk.blocks().size()))];
            std::vector<std::uint8_t> held;
            std::vector<std::uint8_t> start = colours;
            start[pinned] ^= 1;
            ASSERT_TRUE(walk.find(start, pinned, picture[pinned], flips, random, held));
            EXPECT_EQ(held[pinned], picture[pinned] ? 1 : 0);
            EXPECT_TRUE(meetsClues(params.width, params.height, clues, held)) << round;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Boards, WalkFindTest,
                         testing::Values(WalkCase{6, 6, 50, false}, WalkCase{12, 12, 66, true},
                                         WalkCase{20, 15, 83, true}, WalkCase{30, 30, 83, false}),
                         [](const testing::TestParamInfo<WalkCase>& param) {
                             const WalkCase& c = param.param;
                             return std::to_string(c.width) + "x" + std::to_string(c.height) +
                                    "Keep" + std::to_string(c.keepPercent) +
                                    (c.deduceFirst ? "AfterDeduction" : "Whole");
                         });

// Without a solution the walk never reports one, whatever its budget.
TEST(WalkTest, ReportsNothingWithoutASolution) {
    // A full centre on a 3x3 board, yet an empty corner.
    std::vector<int> clues(9, -1);
    clues[4] = 9;
    clues[0] = 0;
    const Deducer deducer(3, 3, clues);
    Walk walk(deducer);
    Random random(5);
    std::vector<std::uint8_t> colours;
    EXPECT_FALSE(walk.find(noise(9, random), -1, false, 100000, random, colours));
}

}  // namespace
}  // namespace vantorelle::levelgen
