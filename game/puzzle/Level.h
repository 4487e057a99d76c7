#pragma once

// The puzzle model of one level: its size, clue per block, solution and the 3x3 neighbourhood
// of every block, built from a level text.

#include <optional>
#include <string_view>
#include <vector>

namespace vantorelle::puzzle {

inline constexpr int kNoClue = -1;

struct Level {
    int width = 0;
    int height = 0;
    std::vector<int> clues;                    // per block, row-major; kNoClue where none
    std::vector<bool> solution;                // per block, true = black; empty when not given
    std::vector<std::vector<int>> neighbours;  // per block, see neighbourhood()

    int blockCount() const { return width * height; }
    bool hasClue(int block) const { return clues[block] >= 0; }
    bool hasSolution() const { return solution.size() == clues.size(); }
};

enum class SolutionList {
    kRequired,  // the game: a level without its solution builds no board
    kOptional,  // the solver: a text may stop after its clue list
};

// The model of a level text, or nothing when the text is empty or fails validation. Never
// throws and never reads outside the text, whatever it holds.
std::optional<Level> parseLevel(std::string_view text,
                                SolutionList solutionList = SolutionList::kRequired);

}  // namespace vantorelle::puzzle
