#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/levelgen/Picture.h"
#include "tools/levelgen/Random.h"
#include "tools/levelgen/Solver.h"

namespace vantorelle::levelgen {
namespace {

// Every picture of a small board (up to 16 blocks) checked against the clues: the reference the
// solver must agree with. Returns the number of solutions, capped at 2, and the first one.
int bruteForce(int width, int height, const std::vector<int>& clues, std::vector<bool>& first) {
    const int blocks = width * height;
    std::vector<std::uint32_t> windows(blocks, 0);
    for (int block = 0; block < blocks; ++block) {
        const int row = block / width;
        const int col = block % width;
        for (int other = 0; other < blocks; ++other) {
            if (std::abs(other / width - row) <= 1 && std::abs(other % width - col) <= 1) {
                windows[block] |= 1u << other;
            }
        }
    }
    int found = 0;
    for (std::uint32_t bits = 0; bits < (1u << blocks) && found < 2; ++bits) {
        bool fits = true;
        for (int block = 0; block < blocks && fits; ++block) {
            fits = clues[block] < 0 || clues[block] == std::popcount(bits & windows[block]);
        }
        if (fits && found++ == 0) {
            first.assign(blocks, false);
            for (int block = 0; block < blocks; ++block) {
                first[block] = (bits >> block) & 1u;
            }
        }
    }
    return found;
}

TEST(SolverTest, AgreesWithBruteForceOnRandomSmallBoards) {
    Random random(20240611);
    int seen[3] = {0, 0, 0};
    for (int round = 0; round < 10000; ++round) {
        const int width = 1 + static_cast<int>(random.below(4));
        const int height = 1 + static_cast<int>(random.below(4));
        const int blocks = width * height;
        // Half the rounds take clues from a random picture (always solvable), half are
        // arbitrary values, mostly contradictory.
        std::vector<bool> picture(blocks);
        for (int block = 0; block < blocks; ++block) {
            picture[block] = random.below(2) == 1;
        }
        std::vector<int> clues = fullClues(width, height, picture);
        const std::uint32_t keep = 1 + random.below(4);  // keep a clue with chance keep / 4
        for (int block = 0; block < blocks; ++block) {
            if (random.below(4) >= keep) {
                clues[block] = -1;
            } else if (round % 2 == 1) {
                clues[block] = static_cast<int>(random.below(10));
            }
        }
        std::vector<bool> expected;
        const int count = bruteForce(width, height, clues, expected);
        const SolveResult result = solve(width, height, clues);
        ++seen[count];
        SCOPED_TRACE("round " + std::to_string(round));
        switch (count) {
            case 0:
                EXPECT_EQ(result.status, SolveStatus::kNone);
                break;
            case 1:
                ASSERT_EQ(result.status, SolveStatus::kUnique);
                EXPECT_EQ(result.solution, expected);
                EXPECT_GE(result.grade, kGradeSingle);
                EXPECT_LE(result.grade, kGradeSearch);
                break;
            default:
                EXPECT_EQ(result.status, SolveStatus::kMultiple);
                break;
        }
    }
    // The mix must reach every verdict, or the comparison proves little.
    EXPECT_GT(seen[0], 100);
    EXPECT_GT(seen[1], 100);
    EXPECT_GT(seen[2], 100);
}

TEST(SolverTest, LoneFiveOnThreeByThreeHasManySolutions) {
    // 126 ways to place 5 blacks in 9 blocks.
    const std::vector<int> clues = {-1, -1, -1, -1, 5, -1, -1, -1, -1};
    EXPECT_EQ(solve(3, 3, clues).status, SolveStatus::kMultiple);
}

struct GradeCase {
    const char* name;
    int width;
    int height;
    std::vector<int> clues;
    SolveStatus status;
    int grade;
};

std::string caseName(const ::testing::TestParamInfo<GradeCase>& param) {
    std::string name = param.param.name;
    for (char& c : name) {
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
}

class SolverGradeTest : public ::testing::TestWithParam<GradeCase> {};

TEST_P(SolverGradeTest, GivesStatusAndGrade) {
    const GradeCase& test = GetParam();
    const SolveResult result = solve(test.width, test.height, test.clues);
    EXPECT_EQ(result.status, test.status);
    if (test.status == SolveStatus::kUnique) {
        EXPECT_EQ(result.grade, test.grade);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SolverGradeTest,
    ::testing::Values(
        // A zero clue on a corner decides its four blocks at once; the 4 beside it the rest.
        GradeCase{"single", 2, 2, {0, -1, -1, -1}, SolveStatus::kUnique, kGradeSingle},
        // A row of three: {a,b} holds 1 and {a,b,c} holds 2, so c is black; no clue alone
        // decides anything.
        GradeCase{"pair", 3, 1, {1, 2, 1}, SolveStatus::kUnique, kGradePair},
        GradeCase{"clue too large", 2, 2, {5, -1, -1, -1}, SolveStatus::kNone, 0},
        GradeCase{"clues disagree", 2, 1, {0, 1}, SolveStatus::kNone, 0},
        GradeCase{"uncovered block", 4, 1, {0, -1, -1, -1}, SolveStatus::kMultiple, 0},
        GradeCase{"no blocks", 0, 0, {}, SolveStatus::kInvalid, 0},
        GradeCase{"wrong clue count", 2, 2, {0, 0, 0}, SolveStatus::kInvalid, 0}),
    caseName);

TEST(SolverTest, NoneWinsOverAnOpenAreaElsewhere) {
    // The left part has free blocks, the right part cannot be met: no solution at all.
    std::vector<int> clues(10 * 3, -1);
    clues[1 * 10 + 1] = 4;  // open 3x3 area: many ways
    clues[0 * 10 + 9] = 0;
    clues[1 * 10 + 9] = 6;  // its 2x3 window cannot hold 6 blacks when three are white
    EXPECT_EQ(solve(10, 3, clues).status, SolveStatus::kNone);
}

// Clues of a picture always have a solution, so with a block no clue covers they have several;
// and with one clue moved out of reach of any picture, none. Large boards with a share of the
// clues removed, where deduction leaves most blocks open.
TEST(SolverTest, LargeOpenBoardsHaveSeveralSolutionsOrNone) {
    Random random(2027);
    for (const int side : {12, 25, 40}) {
        for (const std::uint32_t removedPercent : {17u, 33u, 50u}) {
            std::vector<bool> picture(side * side);
            for (std::size_t block = 0; block < picture.size(); ++block) {
                picture[block] = random.below(2) == 1;
            }
            std::vector<int> clues = fullClues(side, side, picture);
            for (int& clue : clues) {
                clue = random.below(100) < removedPercent ? -1 : clue;
            }
            // No clue on or around one block: it is free.
            const int row = 1 + static_cast<int>(random.below(side - 2));
            const int col = 1 + static_cast<int>(random.below(side - 2));
            for (int r = row - 1; r <= row + 1; ++r) {
                for (int c = col - 1; c <= col + 1; ++c) {
                    clues[r * side + c] = -1;
                }
            }
            EXPECT_EQ(solve(side, side, clues).status, SolveStatus::kMultiple)
                << side << " " << removedPercent;
            // A corner clue of 9 cannot be met: its window holds four blocks.
            clues[0] = 9;
            EXPECT_EQ(solve(side, side, clues).status, SolveStatus::kNone)
                << side << " " << removedPercent;
        }
    }
}

TEST(SolverTest, SearchFindsTheOnlySolutionDeductionCannotReach) {
    // Clues of a picture thinned while the answer stays unique (by the solver's own
    // verdict): the last sets are beyond deduction, and the answer must still be the picture.
    Random random(7);
    int searched = 0;
    for (int round = 0; round < 30; ++round) {
        const int side = 6 + static_cast<int>(random.below(3));
        std::vector<bool> picture(side * side);
        for (std::size_t block = 0; block < picture.size(); ++block) {
            picture[block] = random.below(2) == 1;
        }
        std::vector<int> clues = fullClues(side, side, picture);
        if (solve(side, side, clues).status != SolveStatus::kUnique) {
            continue;
        }
        for (int tries = 0; tries < side * side; ++tries) {
            const int block = static_cast<int>(random.below(side * side));
            const int kept = clues[block];
            clues[block] = -1;
            const SolveResult result = solve(side, side, clues);
            ASSERT_NE(result.status, SolveStatus::kNone);
            if (result.status != SolveStatus::kUnique) {
                clues[block] = kept;
                continue;
            }
            ASSERT_EQ(result.solution, picture);
            searched += result.grade == kGradeSearch ? 1 : 0;
        }
    }
    EXPECT_GT(searched, 0);
}

}  // namespace
}  // namespace vantorelle::levelgen
