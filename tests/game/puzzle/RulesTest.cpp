/*
 * Checks the board geometry and the judging rules that work on it. A neighbourhood is a list of
 * block indices, counted row by row, and the rules take such a list together with the block states
 * and a clue or the solution. The rule tests share a fixture whose level comes from parseLevel, so
 * its neighbour lists are the ones a real level carries.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/puzzle/Level.h"
#include "game/puzzle/Neighbourhood.h"
#include "game/puzzle/Rules.h"

namespace vantorelle::puzzle {
namespace {

// The block itself comes first, then its neighbours clockwise from the upper left, leaving out
// those off the board. Block 4 starts the second row, so block 3, though next to it by index, must
// not appear: it ends the row above.
TEST(NeighbourhoodTest, ListsTheSquareInItsOrder) {
    // 4 wide, 3 high: block 5 is inner, 1 on the top edge, 0 a corner, 11 the last corner.
    EXPECT_EQ(neighbourhood(5, 4, 3), (std::vector<int>{5, 0, 1, 2, 6, 10, 9, 8, 4}));
    EXPECT_EQ(neighbourhood(1, 4, 3), (std::vector<int>{1, 2, 6, 5, 4, 0}));
    EXPECT_EQ(neighbourhood(0, 4, 3), (std::vector<int>{0, 1, 5, 4}));
    EXPECT_EQ(neighbourhood(11, 4, 3), (std::vector<int>{11, 6, 7, 10}));
    EXPECT_EQ(neighbourhood(4, 4, 3), (std::vector<int>{4, 0, 1, 5, 9, 8}));
}

TEST(NeighbourhoodTest, WorkedExampleAndTinyBoards) {
    EXPECT_EQ(neighbourhood(1, 3, 3), (std::vector<int>{1, 2, 5, 4, 3, 0}));
    EXPECT_EQ(neighbourhood(8, 3, 3), (std::vector<int>{8, 4, 5, 7}));
    EXPECT_EQ(neighbourhoods(1, 1), (std::vector<std::vector<int>>{{0}}));
    EXPECT_EQ(neighbourhood(1, 3, 1), (std::vector<int>{1, 2, 0}));
    // Nine blocks end at index 8, so 9 is the first index past the board.
    EXPECT_TRUE(neighbourhood(9, 3, 3).empty());
    EXPECT_TRUE(neighbourhood(-1, 3, 3).empty());
}

// The worked example level and a board state to judge.
class RulesTest : public ::testing::Test {
protected:
    Level level = *parseLevel("3|,3,,,3,,2,,1|1,,,1,1,,,,,");
    // Parentheses matter here: they make nine blank entries, where braces would make a list of two
    // numbers.
    std::vector<int> states = std::vector<int>(9, kBlank);
};

TEST_F(RulesTest, CountsBlacksAndOverCounts) {
    const std::vector<int>& top = level.neighbours[1];
    EXPECT_EQ(blackCount(states, top), 0);
    states[0] = states[3] = states[4] = kBlack;
    states[2] = kWhite;
    EXPECT_EQ(blackCount(states, top), 3);
    EXPECT_FALSE(isOverCount(states, top, level.clues[1]));
    // Block 1's square covers the upper two rows, so this is the fourth black against a clue of 3.
    // Reaching the clue exactly, as above, is not yet over.
    states[5] = kBlack;
    EXPECT_TRUE(isOverCount(states, top, level.clues[1]));
    // Block 8's square holds 4 and 5 black against its clue 1.
    EXPECT_TRUE(isOverCount(states, level.neighbours[8], level.clues[8]));
}

TEST_F(RulesTest, WrongDecisionNeedsADecidedBlockOffTheSolution) {
    const std::vector<int>& corner = level.neighbours[8];  // 8, 4, 5, 7
    EXPECT_FALSE(hasWrongDecision(states, corner, level.solution));
    states[4] = kBlack;  // right
    states[5] = kWhite;  // right
    EXPECT_FALSE(hasWrongDecision(states, corner, level.solution));
    states[7] = kBlack;  // wrong: white in the solution
    EXPECT_TRUE(hasWrongDecision(states, corner, level.solution));
    // Block 7 goes back to blank so that block 4 alone must cause the next result.
    states[7] = kBlank;
    states[4] = kWhite;  // wrong: black in the solution
    EXPECT_TRUE(hasWrongDecision(states, corner, level.solution));
}

TEST_F(RulesTest, SolvedOnlyWhenEveryBlockIsDecidedRight) {
    for (int block = 0; block < 9; ++block) {
        states[block] = solutionState(level.solution[block]);
    }
    EXPECT_TRUE(isSolved(states, level.solution));
    // Leaving a white block blank is not enough: it must be marked white before the level counts
    // as solved.
    states[8] = kBlank;  // white in the solution, but undecided
    EXPECT_FALSE(isSolved(states, level.solution));
    states[8] = kBlack;
    EXPECT_FALSE(isSolved(states, level.solution));
    EXPECT_FALSE(isSolved(std::vector<int>(8, kWhite), level.solution));
}

TEST_F(RulesTest, IgnoresIndicesOffTheBoard) {
    const std::vector<int> stray = {-1, 9, 100};
    EXPECT_EQ(blackCount(states, stray), 0);
    EXPECT_FALSE(hasWrongDecision(states, stray, level.solution));
}

}  // namespace
}  // namespace vantorelle::puzzle
