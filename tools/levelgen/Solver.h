#pragma once

// Solving a clue set: is its solution unique, and how hard is it for a person?

#include <span>
#include <vector>

#include "game/puzzle/Level.h"

namespace vantorelle::levelgen {

enum class SolveStatus { kUnique, kMultiple, kNone, kInvalid };

// Grades: the hardest deduction a person needs (see DeducerInternal.h for rules 1 to 3); 4 when
// deduction stops short and only guessing goes on.
inline constexpr int kGradeSingle = 1;
inline constexpr int kGradePair = 2;
inline constexpr int kGradeWhatIf = 3;
inline constexpr int kGradeSearch = 4;

struct SolveResult {
    SolveStatus status = SolveStatus::kInvalid;
    std::vector<bool> solution;  // row-major, true = black; only for kUnique
    int grade = 0;               // only for kUnique
    // The work deduction took (see Deducer::Effort); for kUnique.
    int pairSteps = 0;
    int whatIfSteps = 0;
};

// Solves the clues of a `width` x `height` board (`clues` per block, negative = no clue). A
// board without blocks, or a clue list of the wrong length, is kInvalid.
SolveResult solve(int width, int height, std::span<const int> clues);

// Solves a parsed level by its clues alone; its solution list, if any, is not used.
SolveResult solve(const puzzle::Level& level);

}  // namespace vantorelle::levelgen
