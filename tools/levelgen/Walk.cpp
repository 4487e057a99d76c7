/*
 * Searches at random for block colours that bring every open clue to its exact count. The
 * constructor renumbers the deducer's open clues and undecided blocks into small consecutive
 * indices and stores who covers whom in flat lists. find loads a starting colouring, then keeps
 * picking a clue that is off its count and flipping one of its blocks until none is off or the
 * budget ends. flip and markViolation keep the sums and the list of unmet clues in step, so a flip
 * touches only the clues covering that block. The clues and targets are a snapshot, so the deducer
 * must not change between construction and find.
 */
#include "tools/levelgen/Walk.h"

#include <cstdlib>

namespace vantorelle::levelgen {

Walk::Walk(const Deducer& deducer) : deducer_(deducer) {
    slotOf_.assign(deducer.blockCount(), -1);
    // From here on covers_, violated_ and the per-clue vectors use a clue's position in clues_,
    // not the deducer's clue number; this table translates, with -1 for a clue that is not open.
    std::vector<int> openIndex(deducer.clueCount(), -1);
    for (int clue = 0; clue < deducer.clueCount(); ++clue) {
        if (deducer.active(clue)) {
            openIndex[clue] = static_cast<int>(clues_.size());
            clues_.push_back(clue);
            target_.push_back(deducer.remaining(clue));
        }
    }
    for (int block = 0; block < deducer.blockCount(); ++block) {
        if (deducer.state(block) != Deducer::kUnknown) {
            continue;
        }
        const std::size_t first = covers_.size();
        for (const int clue : deducer.coveringClues(block)) {
            if (openIndex[clue] >= 0) {
                covers_.push_back(openIndex[clue]);
            }
        }
        if (covers_.size() == first) {
            continue;  // no open clue reads it
        }
        slotOf_[block] = static_cast<int>(blocks_.size());
        coverStart_.push_back(static_cast<int>(first));
        blocks_.push_back(block);
    }
    // The extra end entry lets slot + 1 be read for the last slot too: two slots with 2 and 3
    // covers give 0, 2, 5.
    coverStart_.push_back(static_cast<int>(covers_.size()));
    std::vector<int> window;
    for (const int clue : clues_) {
        windowStart_.push_back(static_cast<int>(windows_.size()));
        deducer.blocksOf(clue, deducer.unknownMask(clue), window);
        for (const int block : window) {
            windows_.push_back(slotOf_[block]);
        }
    }
    windowStart_.push_back(static_cast<int>(windows_.size()));
    sum_.assign(clues_.size(), 0);
    violatedAt_.assign(clues_.size(), -1);
    black_.assign(blocks_.size(), 0);
}

int Walk::cost(int clue) const {
    return std::abs(sum_[clue] - target_[clue]);
}

void Walk::markViolation(int clue) {
    const bool off = sum_[clue] != target_[clue];
    if (off && violatedAt_[clue] < 0) {
        violatedAt_[clue] = static_cast<int>(violated_.size());
        violated_.push_back(clue);
    } else if (!off && violatedAt_[clue] >= 0) {
        // Removes in constant time by moving the last entry into the gap: taking 4 out of {4, 7,
        // 2} leaves {2, 7}. The -1 is written last because the removed clue may itself be the last
        // entry.
        const int last = violated_.back();
        violated_[violatedAt_[clue]] = last;
        violatedAt_[last] = violatedAt_[clue];
        violated_.pop_back();
        violatedAt_[clue] = -1;
    }
}

void Walk::flip(int slot) {
    black_[slot] ^= 1;
    const int step = black_[slot] ? 1 : -1;
    for (int at = coverStart_[slot]; at < coverStart_[slot + 1]; ++at) {
        sum_[covers_[at]] += step;
        markViolation(covers_[at]);
    }
}

bool Walk::find(const std::vector<std::uint8_t>& start, int pinned, bool pinnedBlack,
                long long flips, Random& random, std::vector<std::uint8_t>& colours) {
    const int pinnedSlot = pinned >= 0 ? slotOf_[pinned] : -1;
    std::fill(sum_.begin(), sum_.end(), 0);
    for (std::size_t slot = 0; slot < blocks_.size(); ++slot) {
        black_[slot] = start[blocks_[slot]] != 0 ? 1 : 0;
        if (static_cast<int>(slot) == pinnedSlot) {
            black_[slot] = pinnedBlack ? 1 : 0;
        }
        if (black_[slot]) {
            for (int at = coverStart_[slot]; at < coverStart_[slot + 1]; ++at) {
                ++sum_[covers_[at]];
            }
        }
    }
    weight_.assign(clues_.size(), 1);
    violated_.clear();
    // markViolation trusts this table, so it has to be emptied together with violated_ or places
    // from an earlier call would be used.
    std::fill(violatedAt_.begin(), violatedAt_.end(), -1);
    for (std::size_t clue = 0; clue < clues_.size(); ++clue) {
        markViolation(static_cast<int>(clue));
    }
    // WalkSAT's rule on counts, with clue weights: a clue off its count picks one of its blocks
    // that moves it towards the count, the one that puts the least weight of other clues off
    // (or, now and then, any of them).
    for (long long done = 0; done < flips && !violated_.empty(); ++done) {
        const int clue = violated_[random.below(static_cast<std::uint32_t>(violated_.size()))];
        // A clue with too many blacks needs one turned white, so only black blocks qualify, and
        // the reverse when it has too few.
        const std::uint8_t from = sum_[clue] > target_[clue] ? 1 : 0;
        candidates_.clear();
        int best = 1 << 30;
        for (int at = windowStart_[clue]; at < windowStart_[clue + 1]; ++at) {
            const int slot = windows_[at];
            if (black_[slot] != from || slot == pinnedSlot) {
                continue;
            }
            int worse = 0;
            const int step = from ? -1 : 1;
            for (int cover = coverStart_[slot]; cover < coverStart_[slot + 1]; ++cover) {
                const int other = covers_[cover];
                // Weighted change in total distance if this slot flips. Going white under a clue
                // at 3 of 2 with weight 1 and one at 2 of 2 with weight 3 gives -1 + 3 = 2.
                worse +=
                    weight_[other] * (std::abs(sum_[other] + step - target_[other]) - cost(other));
            }
            if (worse < best) {
                best = worse;
                candidates_.clear();
            }
            if (worse == best) {
                candidates_.push_back(slot);
            }
        }
        if (candidates_.empty()) {
            continue;  // only the pinned block could move it
        }
        int slot = candidates_[random.below(static_cast<std::uint32_t>(candidates_.size()))];
        // No candidate lowers the weighted total, so this is a local minimum.
        if (best >= 0) {
            // Stuck here: this clue counts for more from now on, so the walk leaves the spot.
            ++weight_[clue];
        }
        if (random.below(100) < kNoisePercent) {
            // Any block that moves it, so the walk does not cycle.
            candidates_.clear();
            for (int at = windowStart_[clue]; at < windowStart_[clue + 1]; ++at) {
                if (black_[windows_[at]] == from && windows_[at] != pinnedSlot) {
                    candidates_.push_back(windows_[at]);
                }
            }
            // The list cannot be empty here, since the earlier pass with the same filter found at
            // least one slot.
            slot = candidates_[random.below(static_cast<std::uint32_t>(candidates_.size()))];
        }
        flip(slot);
    }
    colours.assign(deducer_.blockCount(), 0);
    for (int block = 0; block < deducer_.blockCount(); ++block) {
        const int slot = slotOf_[block];
        // Undecided blocks without a slot affect no open clue and keep their starting colour;
        // decided ones take the deducer's.
        colours[block] = slot >= 0 ? black_[slot]
                         : deducer_.state(block) == Deducer::kUnknown
                             ? start[block]
                             : static_cast<std::uint8_t>(deducer_.state(block) == 1);
    }
    if (!violated_.empty()) {
        return false;
    }
    return true;
}

}  // namespace vantorelle::levelgen
