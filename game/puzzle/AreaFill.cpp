/*
 * Counts the black and blank blocks around a clue and picks the one colour that all those blanks
 * receive.
 */
#include "game/puzzle/AreaFill.h"

namespace vantorelle::puzzle {

BlockState areaFillState(int clue, int blacks, int blanks) {
    const int remaining = clue - blacks;
    // The half rounds down: with 5 blanks, 3 remaining blacks give black and 2 give white.
    return (remaining < 0 || remaining > blanks / 2) ? kBlack : kWhite;
}

AreaFill areaFill(std::span<const int> states, std::span<const int> neighbours, int clue) {
    AreaFill fill;
    int blacks = 0;
    for (const int block : neighbours) {
        if (block < 0 || static_cast<std::size_t>(block) >= states.size()) {
            continue;
        }
        if (states[block] == kBlack) {
            ++blacks;
        } else if (states[block] == kBlank) {
            fill.blanks.push_back(block);
        }
    }
    fill.state = areaFillState(clue, blacks, static_cast<int>(fill.blanks.size()));
    return fill;
}

}  // namespace vantorelle::puzzle
