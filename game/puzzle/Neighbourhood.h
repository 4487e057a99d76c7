#pragma once

#include <vector>

namespace vantorelle::puzzle {

// The blocks of the 3x3 square centred on `block` that lie on the board: the block itself, then
// up-left, up, up-right, right, down-right, down, down-left, left.
std::vector<int> neighbourhood(int block, int width, int height);

// neighbourhood() of every block, row-major.
std::vector<std::vector<int>> neighbourhoods(int width, int height);

}  // namespace vantorelle::puzzle
