#pragma once

// Turning a picture into a level: clues chosen so that the picture is the one solution and a
// person reaches it by deduction alone.

#include <cstdint>
#include <vector>

#include "tools/levelgen/Picture.h"

namespace vantorelle::levelgen {

struct GenerateOptions {
    std::uint64_t seed = 1;
    int maxGrade = 3;  // 1 to 3: the hardest deduction the level may need
    // Ask for a level that needs what-if steps (with maxGrade 3): thin with what-if reasoning
    // from the start rather than after the pair pass, under up to kWhatIfTries derived seeds,
    // and keep the first thinning that needs a what-if step (else the first one).
    bool whatIf = false;
};

enum class GenerateStatus {
    kOk,
    kAmbiguous,  // even with every clue shown the picture is not the only solution
    kTooHard,    // unique with every clue, but not by deduction within maxGrade
};

struct GenerateResult {
    GenerateStatus status = GenerateStatus::kAmbiguous;
    std::vector<int> clues;  // per block, negative = no clue (kOk only)
    int clueCount = 0;
    int grade = 0;  // of the generated level, or of the full clue set for kTooHard
    // The work deduction from nothing takes on the generated clues (kOk), as solve() counts it.
    int pairSteps = 0;
    int whatIfSteps = 0;
};

// Starts from every clue and removes clues while the level stays solvable by deduction within
// the grade, thinning the densest areas first so the clues that stay are spread evenly. The
// result depends only on the picture, the options and the seed.
GenerateResult generateLevel(const Picture& picture, const GenerateOptions& options);

inline constexpr int kWhatIfTries = 8;

}  // namespace vantorelle::levelgen
