#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/levelgen/DeducerInternal.h"
#include "tools/levelgen/Picture.h"
#include "tools/levelgen/Random.h"

namespace vantorelle::levelgen {
namespace {

// Deduction from nothing with the clues of `enabled`: the reference every trial must match.
bool solvesFromNothing(int width, int height, const std::vector<int>& clues,
                       const std::vector<bool>& enabled, int rule) {
    Deducer fresh(width, height, clues);
    for (int clue = 0; clue < fresh.clueCount(); ++clue) {
        fresh.setEnabled(clue, enabled[clue]);
    }
    int grade = 0;
    return fresh.deduce(rule, grade) && fresh.solved();
}

// Thinning as the generator does, in a random order: each trial that restarts from the last
// accepted deduction gives the answer of a deduction from nothing, accepted or not, and what
// it leaves in place is the accepted deduction again.
TEST(DeducerTest, TrialRemovalsAnswerAsDeductionFromNothing) {
    Random random(77);
    for (const int rule : {1, 2, 3}) {
        for (int picture = 0; picture < 3; ++picture) {
            SCOPED_TRACE("rule " + std::to_string(rule) + " picture " + std::to_string(picture));
            const int width = 11;
            const int height = 9;
            // Single-clue deduction only gets through sparse pictures.
            const std::uint32_t tenthsBlack = rule == 1 ? 1 : 3;
            std::vector<bool> bits(width * height);
            for (std::size_t block = 0; block < bits.size(); ++block) {
                bits[block] = random.below(10) < tenthsBlack;
            }
            const std::vector<int> clues = fullClues(width, height, bits);
            Deducer deducer(width, height, clues);
            std::vector<bool> enabled(deducer.clueCount(), true);
            int grade = 0;
            deducer.deduce(rule, grade);
            Deducer::Derivation accepted;
            deducer.saveDerivation(accepted);
            int removed = 0;
            for (int trial = 0; trial < deducer.clueCount(); ++trial) {
                const int clue = static_cast<int>(random.below(deducer.clueCount()));
                if (!enabled[clue]) {
                    continue;
                }
                enabled[clue] = false;
                deducer.setEnabled(clue, false);
                const bool expected = solvesFromNothing(width, height, clues, enabled, rule);
                ASSERT_EQ(deducer.solvesWithout(accepted, clue, rule), expected)
                    << "trial " << trial << ", clue " << clue;
                if (expected) {
                    deducer.saveDerivation(accepted);
                    ++removed;
                } else {
                    enabled[clue] = true;
                    deducer.setEnabled(clue, true);
                    Deducer::Derivation restored;
                    deducer.saveDerivation(restored);
                    ASSERT_EQ(restored.blocks, accepted.blocks);
                    ASSERT_EQ(restored.black, accepted.black);
                }
            }
            EXPECT_GT(removed, 0);
        }
    }
}

}  // namespace
}  // namespace vantorelle::levelgen
