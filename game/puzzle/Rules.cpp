/*
 * Judges a board from its block states, a clue's neighbour list and the solution. Indices outside
 * the states are skipped when counting or comparing, but isFinished() treats them as undecided.
 * Both clue tests rest on blackCount().
 */
#include "game/puzzle/Rules.h"

namespace vantorelle::puzzle {
namespace {

bool inRange(std::span<const int> values, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < values.size();
}

}  // namespace

BlockState solutionState(bool black) {
    return black ? kBlack : kWhite;
}

int blackCount(std::span<const int> states, std::span<const int> neighbours) {
    int count = 0;
    for (const int block : neighbours) {
        if (inRange(states, block) && states[block] == kBlack) {
            ++count;
        }
    }
    return count;
}

bool isOverCount(std::span<const int> states, std::span<const int> neighbours, int clue) {
    // Expects a real clue: kNoClue is -1, which even zero black blocks would exceed.
    return blackCount(states, neighbours) > clue;
}

bool isFinished(std::span<const int> states, std::span<const int> neighbours, int clue) {
    for (const int block : neighbours) {
        if (!inRange(states, block) || states[block] == kBlank) {
            return false;
        }
    }
    return blackCount(states, neighbours) == clue;
}

bool hasWrongDecision(std::span<const int> states, std::span<const int> neighbours,
                      const std::vector<bool>& solution) {
    for (const int block : neighbours) {
        if (!inRange(states, block) || static_cast<std::size_t>(block) >= solution.size()) {
            continue;
        }
        const int state = states[block];
        // Blank is neither colour, so an undecided block is not a wrong decision.
        if ((state == kBlack || state == kWhite) && state != solutionState(solution[block])) {
            return true;
        }
    }
    return false;
}

bool isSolved(std::span<const int> states, const std::vector<bool>& solution) {
    // The loop indexes solution by positions in states, so the sizes must agree first. Two empty
    // inputs count as solved.
    if (states.size() != solution.size()) {
        return false;
    }
    for (std::size_t block = 0; block < states.size(); ++block) {
        if (states[block] != solutionState(solution[block])) {
            return false;
        }
    }
    return true;
}

}  // namespace vantorelle::puzzle
