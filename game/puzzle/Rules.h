#pragma once

// How the play scene judges the board: clue counts, wrong decisions and the solved test.

#include <span>
#include <vector>

#include "game/puzzle/Level.h"

namespace vantorelle::puzzle {

// Block states as the board stores them.
enum BlockState : int { kBlank = 0, kBlack = 1, kWhite = 2 };

// The state a block must end in: black for a solution bit 1, white otherwise.
BlockState solutionState(bool black);

// Black blocks in a neighbourhood list. Block indices outside `states` count as not black.
int blackCount(std::span<const int> states, std::span<const int> neighbours);

// The clue shows too many black blocks around it.
bool isOverCount(std::span<const int> states, std::span<const int> neighbours, int clue);

// Every block of the square is decided and exactly `clue` of them are black: nothing is left
// to do for this clue.
bool isFinished(std::span<const int> states, std::span<const int> neighbours, int clue);

// Some decided block of the neighbourhood differs from the solution.
bool hasWrongDecision(std::span<const int> states, std::span<const int> neighbours,
                      const std::vector<bool>& solution);

// Every block decided as the solution says; a blank block never passes.
bool isSolved(std::span<const int> states, const std::vector<bool>& solution);

}  // namespace vantorelle::puzzle
