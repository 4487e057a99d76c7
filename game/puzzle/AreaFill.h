#pragma once

// The area-mode decision: which blocks of a clue's 3x3 square one tap fills, and with what.

#include <span>
#include <vector>

#include "game/puzzle/Rules.h"

namespace vantorelle::puzzle {

struct AreaFill {
    std::vector<int> blanks;  // the blank blocks of the square, in neighbourhood order
    BlockState state = kWhite;
};

// The state the blanks of a square take: black while the clue still needs more than half of
// them (or is already exceeded), white otherwise.
BlockState areaFillState(int clue, int blacks, int blanks);

// The fill for a clue over its neighbourhood list. Indices outside `states` are skipped.
AreaFill areaFill(std::span<const int> states, std::span<const int> neighbours, int clue);

}  // namespace vantorelle::puzzle
