#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "tools/levelgen/DeducerInternal.h"
#include "tools/levelgen/Picture.h"
#include "tools/levelgen/Random.h"
#include "tools/levelgen/Solver.h"
#include "tools/levelgen/SolverSearch.h"

namespace vantorelle::levelgen {
namespace {

bool meetsClues(int width, int height, const std::vector<int>& clues,
                const std::vector<bool>& bits) {
    const std::vector<int> counts = fullClues(width, height, bits);
    for (std::size_t block = 0; block < clues.size(); ++block) {
        if (clues[block] >= 0 && clues[block] != counts[block]) {
            return false;
        }
    }
    return true;
}

// Every picture of a board (up to 20 blocks) checked against the clues.
long long countByBruteForce(int width, int height, const std::vector<int>& clues) {
    const int blocks = width * height;
    std::vector<std::uint32_t> windows(blocks, 0);
    for (int block = 0; block < blocks; ++block) {
        for (int other = 0; other < blocks; ++other) {
            if (std::abs(other / width - block / width) <= 1 &&
                std::abs(other % width - block % width) <= 1) {
                windows[block] |= 1u << other;
            }
        }
    }
    long long found = 0;
    for (std::uint32_t bits = 0; bits < (1u << blocks); ++bits) {
        bool fits = true;
        for (int block = 0; block < blocks && fits; ++block) {
            fits = clues[block] < 0 || clues[block] == std::popcount(bits & windows[block]);
        }
        found += fits ? 1 : 0;
    }
    return found;
}

// The clues of a random picture, each kept with a chance of `keepPercent` in 100.
std::vector<int> pictureClues(int width, int height, std::uint32_t keepPercent, Random& random) {
    std::vector<bool> picture(static_cast<std::size_t>(width) * height);
    for (std::size_t block = 0; block < picture.size(); ++block) {
        picture[block] = random.below(2) == 1;
    }
    std::vector<int> clues = fullClues(width, height, picture);
    for (int& clue : clues) {
        clue = random.below(100) < keepPercent ? clue : -1;
    }
    return clues;
}

// The blocks the search decides with the rest as the deducer has them (free blocks white).
std::vector<bool> colouring(const Deducer& deducer, const SolverSearch& search) {
    std::vector<bool> bits(deducer.blockCount());
    for (int block = 0; block < deducer.blockCount(); ++block) {
        if (deducer.state(block) != Deducer::kUnknown) {
            bits[block] = deducer.state(block) == 1;
        } else if (!deducer.coveringClues(block).empty()) {
            bits[block] = search.black(block);
        }
    }
    return bits;
}

struct EnumerationCase {
    int maxSide;
    bool deduceFirst;  // search what rules 1 and 2 leave open, or the whole board
    bool arbitrary;    // clue values at random (mostly no solution) instead of a picture's
    bool restless;     // a restart after every conflict, dropping learned clauses each time
};

// Restarts and the dropping of learned clauses, which the default limits leave to hard boards.
constexpr SearchLimits kRestless{1, 0, 0};

class SolverSearchEnumerationTest : public ::testing::TestWithParam<EnumerationCase> {};

// Finding a solution and ruling it out, over and over, must list every solution exactly once:
// the count matches every picture tried, and each one listed meets the clues. Blocks no clue
// covers are no part of the search and double the count each.
TEST_P(SolverSearchEnumerationTest, ListsEverySolutionOnce) {
    const EnumerationCase& param = GetParam();
    Random random(4242 + param.maxSide * 10 + (param.deduceFirst ? 1 : 0) +
                  (param.arbitrary ? 2 : 0) + (param.restless ? 4 : 0));
    int withSolutions = 0;
    for (int round = 0; round < 300; ++round) {
        const int width = 1 + static_cast<int>(random.below(param.maxSide));
        const int height = std::min(1 + static_cast<int>(random.below(param.maxSide)),
                                    20 / width);  // up to 20 blocks
        std::vector<int> clues = pictureClues(width, height, 20 + random.below(70), random);
        for (int& clue : clues) {
            if (clue >= 0 && param.arbitrary && random.below(4) == 0) {
                clue = static_cast<int>(random.below(10));
            }
        }
        SCOPED_TRACE("round " + std::to_string(round) + ": " + std::to_string(width) + "x" +
                     std::to_string(height));
        const long long expected = countByBruteForce(width, height, clues);
        Deducer deducer(width, height, clues);
        int grade = 0;
        if (param.deduceFirst && !deducer.deduce(kGradePair, grade)) {
            EXPECT_EQ(expected, 0);
            continue;
        }
        int free = 0;
        for (int block = 0; block < deducer.blockCount(); ++block) {
            free +=
                deducer.state(block) == Deducer::kUnknown && deducer.coveringClues(block).empty()
                    ? 1
                    : 0;
        }
        SolverSearch search(deducer, param.restless ? kRestless : SearchLimits{});
        std::set<std::vector<bool>> listed;
        while (search.findSolution()) {
            const std::vector<bool> bits = colouring(deducer, search);
            ASSERT_TRUE(meetsClues(width, height, clues, bits));
            ASSERT_TRUE(listed.insert(bits).second) << "a solution listed twice";
            search.excludeLast();
        }
        EXPECT_EQ(static_cast<long long>(listed.size()) << free, expected);
        withSolutions += expected > 0 ? 1 : 0;
    }
    EXPECT_GT(withSolutions, 30);
}

INSTANTIATE_TEST_SUITE_P(Boards, SolverSearchEnumerationTest,
                         ::testing::Values(EnumerationCase{4, false, false, false},
                                           EnumerationCase{4, true, false, false},
                                           EnumerationCase{4, false, true, false},
                                           EnumerationCase{5, true, false, false},
                                           EnumerationCase{5, false, false, true},
                                           EnumerationCase{4, false, true, true}),
                         [](const ::testing::TestParamInfo<EnumerationCase>& param) {
                             return "UpTo" + std::to_string(param.param.maxSide) +
                                    (param.param.deduceFirst ? "AfterDeduction" : "FromNothing") +
                                    (param.param.arbitrary ? "ArbitraryClues" : "PictureClues") +
                                    (param.param.restless ? "Restless" : "");
                         });

// Large boards with a share of the clues removed, where the search meets many conflicts and
// learns many clauses: the solutions it finds meet the clues, and a second one differs.
TEST(SolverSearchTest, SolutionsOfLargeOpenBoardsMeetTheClues) {
    Random random(99);
    for (const int side : {30, 50}) {
        for (const bool restless : {false, true}) {
            for (const std::uint32_t removedPercent : {10u, 17u, 33u, 50u}) {
                const std::vector<int> clues =
                    pictureClues(side, side, 100 - removedPercent, random);
                SCOPED_TRACE(std::to_string(side) + " " + std::to_string(removedPercent) +
                             (restless ? " restless" : ""));
                Deducer deducer(side, side, clues);
                int grade = 0;
                ASSERT_TRUE(deducer.deduce(kGradePair, grade));
                SolverSearch search(deducer, restless ? kRestless : SearchLimits{});
                ASSERT_TRUE(search.findSolution());
                const std::vector<bool> first = colouring(deducer, search);
                EXPECT_TRUE(meetsClues(side, side, clues, first));
                search.excludeLast();
                if (search.findSolution()) {
                    const std::vector<bool> second = colouring(deducer, search);
                    EXPECT_TRUE(meetsClues(side, side, clues, second));
                    EXPECT_NE(first, second);
                } else {
                    EXPECT_EQ(solve(side, side, clues).status, SolveStatus::kUnique);
                }
            }
        }
    }
}

}  // namespace
}  // namespace vantorelle::levelgen
