#pragma once

// The blocks the first levels start with already solved, so the courses and the first real
// levels open with only a small part left to the player.

#include <vector>

namespace vantorelle::puzzle {

// The blocks of a board of `blockCount` blocks that level `levelIndex` (counted from 0) starts
// with solved, in index order; empty for levels without any. Listed numbers that name no block
// of the board are ignored.
std::vector<int> presolvedBlocks(int levelIndex, int blockCount);

}  // namespace vantorelle::puzzle
