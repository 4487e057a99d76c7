/*
 * Generates what-if levels from seeded pictures, caps their what-if steps and compares the result
 * with the level before capping and with a fresh solve. Each of the 12 seeds is tried with two
 * caps, and the step count before capping decides whether the clues must be unchanged or have
 * grown in number.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/levelgen/Generator.h"
#include "tools/levelgen/Picture.h"
#include "tools/levelgen/Random.h"
#include "tools/levelgen/Solver.h"
#include "tools/levelgen/StepCap.h"

namespace vantorelle::levelgen {
namespace {

Picture blob(int size, std::uint64_t seed) {
    Random random(seed);
    Picture made;
    made.name = "blob" + std::to_string(seed);
    made.width = size;
    made.height = size;
    made.bits.assign(static_cast<std::size_t>(size * size), false);
    // Stamps 3x3 patches at random centres, clipped at the edges: size 18 gives 324 / 6 = 54
    // stamps, and one centred on a corner reaches only four blocks.
    for (int n = 0; n < size * size / 6; ++n) {
        const int row = static_cast<int>(random.below(size));
        const int col = static_cast<int>(random.below(size));
        for (int r = std::max(0, row - 1); r <= std::min(size - 1, row + 1); ++r) {
            for (int c = std::max(0, col - 1); c <= std::min(size - 1, col + 1); ++c) {
                const auto at = static_cast<std::size_t>(r * size + c);
                // A block already set stays set and draws no random number, so the loop order and
                // this short circuit both shape the picture a seed gives.
                made.bits[at] = made.bits[at] || random.below(10) < 6;
            }
        }
    }
    return made;
}

// What-if levels over the cap get clues back until they are within it, and stay unique with
// their picture; levels within it are left as the generator made them.
TEST(StepCapTest, LongWhatIfChainsAreCutAndShortOnesKept) {
    int capped = 0;
    int kept = 0;
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        const Picture art = blob(18, seed);
        GenerateOptions options{seed, 3};
        options.whatIf = true;
        const GenerateResult made = generateLevel(art, options);
        ASSERT_EQ(made.status, GenerateStatus::kOk) << art.name;
        const SolveResult before = solve(art.width, art.height, made.clues);
        // With cap 0 a single what-if step is already too many; with cap 2 a level of two steps
        // must stay untouched.
        for (const int cap : {0, 2}) {
            SCOPED_TRACE(art.name + " cap " + std::to_string(cap));
            // Capping edits its argument, so each cap works on a copy and `made` stays the
            // baseline.
            GenerateResult result = made;
            const SolveResult after = capWhatIfSteps(art, result, cap, seed);
            ASSERT_EQ(after.status, SolveStatus::kUnique);
            EXPECT_EQ(after.solution, art.bits);
            EXPECT_LE(after.whatIfSteps, cap);
            EXPECT_EQ(result.grade, after.grade);
            // A clue of 0 counts as a clue; only negative entries are blocks without one.
            EXPECT_EQ(result.clueCount, std::count_if(result.clues.begin(), result.clues.end(),
                                                      [](int clue) { return clue >= 0; }));
            // Solving the final clues afresh shows that the returned and stored figures describe
            // them and not an earlier state.
            const SolveResult again = solve(art.width, art.height, result.clues);
            EXPECT_EQ(again.grade, after.grade);
            EXPECT_EQ(again.pairSteps, after.pairSteps);
            EXPECT_EQ(again.whatIfSteps, after.whatIfSteps);
            EXPECT_EQ(result.pairSteps, after.pairSteps);
            EXPECT_EQ(result.whatIfSteps, after.whatIfSteps);
            if (before.whatIfSteps <= cap) {
                EXPECT_EQ(result.clues, made.clues);
                ++kept;
            } else {
                EXPECT_GT(result.clueCount, made.clueCount);
                ++capped;
                // The same inputs give the same level.
                GenerateResult twice = made;
                capWhatIfSteps(art, twice, cap, seed);
                EXPECT_EQ(twice.clues, result.clues);
            }
        }
    }
    // Both branches must have run at least once among the 24 seed and cap pairs.
    EXPECT_GT(capped, 0) << "no level over a cap: the case tests nothing";
    EXPECT_GT(kept, 0);
}

}  // namespace
}  // namespace vantorelle::levelgen
