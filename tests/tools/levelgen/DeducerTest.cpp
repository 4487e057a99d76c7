#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/levelgen/DeducerInternal.h"
#include "tools/levelgen/Picture.h"
#include "tools/levelgen/Random.h"
#include "tools/levelgen/Solver.h"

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

// Trials that keep what-ifs: without them the same answers as deduction from nothing; with them,
// what is accepted leaves the picture in place, what is refused leaves the accepted deduction
// as it was, and what deduction from nothing gets through is mostly accepted too.
TEST(DeducerTest, TrialsKeepingWhatIfsAreSoundAndRestore) {
    Random random(78);
    for (const int rule : {2, 3}) {
        int agreed = 0;
        int solvable = 0;
        int beyond = 0;  // accepted where deduction from nothing falls short
        for (int picture = 0; picture < 2; ++picture) {
            SCOPED_TRACE("rule " + std::to_string(rule) + " picture " + std::to_string(picture));
            // Wider than the window test looks, so trials rest on what they keep.
            const int width = 24;
            const int height = 20;
            std::vector<bool> bits(width * height);
            for (std::size_t block = 0; block < bits.size(); ++block) {
                bits[block] = random.below(2) == 1;
            }
            const std::vector<int> clues = fullClues(width, height, bits);
            Deducer deducer(width, height, clues);
            deducer.setSolution(bits);
            std::vector<bool> enabled(deducer.clueCount(), true);
            int grade = 0;
            deducer.deduce(rule, grade);
            Deducer::Derivation accepted;
            deducer.saveDerivation(accepted);
            for (int trial = 0; trial < deducer.clueCount(); ++trial) {
                const int clue = static_cast<int>(random.below(deducer.clueCount()));
                if (!enabled[clue]) {
                    continue;
                }
                enabled[clue] = false;
                deducer.setEnabled(clue, false);
                const bool expected = solvesFromNothing(width, height, clues, enabled, rule);
                const bool made = deducer.derivesWithout(accepted, clue, rule);
                if (rule < 3) {
                    ASSERT_EQ(made, expected) << "trial " << trial << ", clue " << clue;
                }
                solvable += expected ? 1 : 0;
                agreed += expected && made ? 1 : 0;
                beyond += made && !expected ? 1 : 0;
                if (made) {
                    ASSERT_TRUE(deducer.solved());
                    for (int block = 0; block < deducer.blockCount(); ++block) {
                        ASSERT_EQ(deducer.state(block), bits[block] ? 1 : 0) << block;
                    }
                    deducer.saveDerivation(accepted);
                } else {
                    enabled[clue] = true;
                    deducer.setEnabled(clue, true);
                    Deducer::Derivation restored;
                    deducer.saveDerivation(restored);
                    ASSERT_EQ(restored.blocks, accepted.blocks);
                    ASSERT_EQ(restored.black, accepted.black);
                    ASSERT_EQ(restored.clueA, accepted.clueA);
                }
            }
        }
        EXPECT_GT(solvable, 0);
        EXPECT_GE(agreed * 10, solvable * 9) << "rule " << rule;
        EXPECT_LE(beyond * 50, agreed) << "rule " << rule;
    }
}

// A checkerboard's clues leave rules 1 and 2 stuck: from a deduction that does not decide every
// block, no trial removal gets through, with what-ifs kept or not, and what was in place stays.
TEST(DeducerTest, TrialsFromAnUnfinishedDeductionFail) {
    const int size = 8;
    std::vector<bool> bits(size * size);
    for (int block = 0; block < size * size; ++block) {
        bits[block] = (block / size + block % size) % 2 == 1;
    }
    const std::vector<int> clues = fullClues(size, size, bits);
    for (const int rule : {2, 3}) {
        SCOPED_TRACE("rule " + std::to_string(rule));
        Deducer deducer(size, size, clues);
        deducer.setSolution(bits);
        int grade = 0;
        deducer.deduce(kGradePair, grade);
        ASSERT_FALSE(deducer.solved());
        Deducer::Derivation accepted;
        deducer.saveDerivation(accepted);
        for (int clue = 0; clue < deducer.clueCount(); ++clue) {
            deducer.setEnabled(clue, false);
            EXPECT_FALSE(deducer.derivesWithout(accepted, clue, rule)) << clue;
            deducer.setEnabled(clue, true);
            Deducer::Derivation restored;
            deducer.saveDerivation(restored);
            ASSERT_EQ(restored.blocks, accepted.blocks);
        }
    }
}

}  // namespace
}  // namespace vantorelle::levelgen
