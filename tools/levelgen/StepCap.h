#pragma once

// Keeping a generated level from being a chore: a level whose solving takes more what-if steps
// than a cap gets some of its removed clues back.

#include <cstdint>

#include "tools/levelgen/Generator.h"
#include "tools/levelgen/Picture.h"
#include "tools/levelgen/Solver.h"

namespace vantorelle::levelgen {

// Puts removed clues of `result` (kOk) back, a few at a time in an order fixed by `seed`, until
// deduction needs at most `maxWhatIfSteps` what-if steps; updates its clues, clue count and
// grade and work counts. Returns the solve result of the final clues. A clue added never makes the
// level harder, and with every clue back the level needs none at all when its grade is below
// what-if.
SolveResult capWhatIfSteps(const Picture& picture, GenerateResult& result, int maxWhatIfSteps,
                           std::uint64_t seed);

}  // namespace vantorelle::levelgen
