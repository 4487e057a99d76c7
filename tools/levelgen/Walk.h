#pragma once

// Internal to levelgen_core: a random walk that looks for one solution of the blocks deduction
// left undecided. Boards with many solutions have one close to almost any start, which a walk
// reaches in a few flips per block where a complete search first explores its wrong choices;
// the walk proves nothing when it fails, so the complete search stays behind it.

#include <cstdint>
#include <vector>

#include "tools/levelgen/DeducerInternal.h"
#include "tools/levelgen/Random.h"

namespace vantorelle::levelgen {

class Walk {
public:
    // Takes the undecided blocks and the open clues of `deducer` as they are now.
    explicit Walk(const Deducer& deducer);

    // Looks for colours of the undecided blocks meeting every open clue within `flips` flips,
    // from `start` (per block, 1 = black; decided blocks are ignored). `pinned`, when not
    // negative, is an undecided block held at `pinnedBlack`. `colours` gets every block
    // (decided ones as decided) as the walk left them: on success a solution, else colours
    // that meet most clues.
    bool find(const std::vector<std::uint8_t>& start, int pinned, bool pinnedBlack, long long flips,
              Random& random, std::vector<std::uint8_t>& colours);

    // Undecided blocks that some open clue covers: the ones whose colour matters.
    const std::vector<int>& blocks() const { return blocks_; }

private:
    static constexpr std::uint32_t kNoisePercent = 20;

    int cost(int clue) const;  // how far a clue is from its count
    void flip(int slot);
    void markViolation(int clue);

    const Deducer& deducer_;
    std::vector<int> blocks_;      // per slot: the block
    std::vector<int> slotOf_;      // per block: its slot, -1 when decided or uncovered
    std::vector<int> coverStart_;  // per slot: its open clues in covers_
    std::vector<int> covers_;
    std::vector<int> clues_;        // open clues
    std::vector<int> target_;       // per open clue: blacks still needed among its slots
    std::vector<int> windowStart_;  // per open clue: its slots in windows_
    std::vector<int> windows_;
    std::vector<int> sum_;             // per open clue: blacks among its slots now
    std::vector<std::uint8_t> black_;  // per slot
    std::vector<int> violated_;        // open clues off their count
    std::vector<int> violatedAt_;      // per open clue: its place in violated_, -1 when met
    std::vector<int> candidates_;
    std::vector<int> weight_;  // per open clue: raised each time the walk is stuck on it
};

}  // namespace vantorelle::levelgen
