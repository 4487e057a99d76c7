#pragma once

#include <vector>

#include "Picture.h"

namespace picturegen {

// Fillings of the `open` blocks that meet every clue of a fully clued `grid` while all other
// blocks keep the picture's colours, counted up to `limit`: 1 means a level whose other blocks
// start solved leaves the player exactly one way to finish.
int openFillings(const Grid& grid, const std::vector<int>& open, int limit = 2);

// The blocks whose clue bears on an open block (the 3x3 squares around them), sorted: keeping
// these clues keeps the one filling.
std::vector<int> cluesAround(const Grid& grid, const std::vector<int>& open);

}  // namespace picturegen
