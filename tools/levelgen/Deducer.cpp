/*
 * Solves a clue board by deduction, where each clue counts the blacks in the 3x3 window around its
 * block. A decision updates the clues covering the block and queues them, and run() works the
 * queues off with a single-clue rule and a clue-pair rule; when both are dry, what-if trials
 * assume a colour, look for a contradiction and undo it. Decisions go on a trail with the clues
 * that forced them, so they can be undone in reverse or saved as a Derivation. From a solved board
 * and its derivation, derivesWithout() tests whether the solution still follows with one clue
 * disabled, and puts the old derivation back if not. Clue counts, tile hashes and the trail
 * describe the same board and have to change together.
 */
#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>

#include "tools/levelgen/DeducerInternal.h"

namespace vantorelle::levelgen {
namespace {

// Deciding steps a what-if may take before it is given up: a person follows a short chain.
constexpr int kWhatIfSteps = 8;

// Sides of the windows a what-if trial is first checked on.
constexpr int kNearWindow = 5;
constexpr int kWideWindow = 11;

// Keys of the what-if memory's hashes: one per block and colour, one per disabled clue.
constexpr std::uint64_t mix(std::uint64_t z) {
    // Each step (xor with a right shift, multiplication by an odd constant modulo 2^64) can be
    // reversed, so different inputs give different keys.
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// Numbers the window row by row: the upper left offset (-1,-1) is bit 0, the centre bit 4, the
// lower right (1,1) bit 8. blockAt() reverses this, so the two must agree.
constexpr int bitOf(int dr, int dc) {
    return (dr + 1) * 3 + (dc + 1);
}

// Window masks have 9 bits; a table beats a library call where the CPU flag is not set.
constexpr auto kBitCounts = [] {
    std::array<std::uint8_t, 512> counts{};
    for (unsigned mask = 0; mask < counts.size(); ++mask) {
        counts[mask] = static_cast<std::uint8_t>(std::popcount(mask));
    }
    return counts;
}();

int popcount(std::uint16_t mask) {
    return kBitCounts[mask & 0x1ffu];
}

// The overlap of two windows by the other centre's offset (row and column, -2 to 2), in either
// window's bits.
struct PairShape {
    std::uint16_t shared = 0;
    std::uint16_t sharedOther = 0;
};
// With the other centre one column to the right (dr 0, dc 1), the windows share this window's
// middle and right columns, bits 1, 2, 4, 5, 7 and 8. In the other window the same blocks are its
// left and middle columns, bits 0, 1, 3, 4, 6 and 7.
constexpr auto kPairShapeTable = [] {
    std::array<PairShape, 25> shapes{};
    for (int dr = -2; dr <= 2; ++dr) {
        for (int dc = -2; dc <= 2; ++dc) {
            PairShape& shape = shapes[(dr + 2) * 5 + (dc + 2)];
            for (int ar = -1; ar <= 1; ++ar) {
                for (int ac = -1; ac <= 1; ++ac) {
                    if (std::abs(ar - dr) <= 1 && std::abs(ac - dc) <= 1) {
                        shape.shared |= static_cast<std::uint16_t>(1u << bitOf(ar, ac));
                        shape.sharedOther |=
                            static_cast<std::uint16_t>(1u << bitOf(ar - dr, ac - dc));
                    }
                }
            }
        }
    }
    return shapes;
}();

}  // namespace

// Builds the fixed lookup tables once. A negative entry in `clues` means the block has no clue,
// and `clues` needs width * height entries. Nothing is queued here; deduce() does that.
Deducer::Deducer(int width, int height, std::span<const int> clues)
    : width_(width), height_(height) {
    const int count = width * height;
    state_.assign(count, kUnknown);
    clueAt_.assign(count, -1);
    // Room for the most there can be: growing these in steps cost more than the rest of setup.
    clues_.reserve(count);
    covers_.reserve(static_cast<std::size_t>(count) * 9);
    coveringClues_.reserve(static_cast<std::size_t>(count) * 9);
    for (int block = 0; block < count; ++block) {
        if (clues[block] < 0) {
            continue;
        }
        Clue clue;
        clue.block = block;
        clue.value = clues[block];
        clue.remaining = clues[block];
        const int row = block / width;
        const int col = block % width;
        for (int dr = -1; dr <= 1; ++dr) {
            for (int dc = -1; dc <= 1; ++dc) {
                const int r = row + dr;
                const int c = col + dc;
                if (r >= 0 && r < height && c >= 0 && c < width) {
                    // Window positions off the board get no bit, so a corner clue starts with 4
                    // open blocks and an edge clue with 6. Later code can therefore turn any set
                    // bit into a block without a bounds check.
                    clue.unknown |= static_cast<std::uint16_t>(1u << bitOf(dr, dc));
                }
            }
        }
        clueAt_[block] = static_cast<int>(clues_.size());
        clues_.push_back(clue);
    }

    // Which clues cover each block, and with which bit of their window.
    coverStart_.assign(count + 1, 0);
    // The entries for one block lie together in covers_, from coverStart_[block] up to
    // coverStart_[block + 1]. coveringClues_ repeats the clue indices in the same order, so both
    // use the same offsets.
    for (int block = 0; block < count; ++block) {
        const int row = block / width;
        const int col = block % width;
        coverStart_[block] = static_cast<int>(covers_.size());
        for (int dr = -1; dr <= 1; ++dr) {
            for (int dc = -1; dc <= 1; ++dc) {
                // Subtracted, not added: dr and dc are the block's offset from the clue's centre,
                // which makes bitOf(dr, dc) the block's bit in that clue's window.
                const int r = row - dr;
                const int c = col - dc;
                if (r < 0 || r >= height || c < 0 || c >= width || clueAt_[r * width + c] < 0) {
                    continue;
                }
                const int clue = clueAt_[r * width + c];
                covers_.push_back({clue, static_cast<std::uint16_t>(1u << bitOf(dr, dc))});
                coveringClues_.push_back(clue);
            }
        }
    }
    // The extra entry closes the last block's range, so that reading coverStart_[block + 1] works
    // for it too.
    coverStart_[count] = static_cast<int>(covers_.size());

    // Overlapping clue pairs: centres at most two rows and two columns apart.
    pairStart_.assign(clues_.size() + 1, 0);
    // A 5x5 area of centres without its own middle leaves at most 24 partners. Each pair is stored
    // from both sides, so it can be looked up starting from either clue.
    pairs_.reserve(clues_.size() * 24);
    for (std::size_t a = 0; a < clues_.size(); ++a) {
        pairStart_[a] = static_cast<int>(pairs_.size());
        const int row = clues_[a].block / width;
        const int col = clues_[a].block % width;
        for (int dr = -2; dr <= 2; ++dr) {
            for (int dc = -2; dc <= 2; ++dc) {
                const int r = row + dr;
                const int c = col + dc;
                if ((dr == 0 && dc == 0) || r < 0 || r >= height || c < 0 || c >= width ||
                    clueAt_[r * width + c] < 0) {
                    continue;
                }
                const PairShape& shape = kPairShapeTable[(dr + 2) * 5 + (dc + 2)];
                pairs_.push_back({clueAt_[r * width + c], shape.shared, shape.sharedOther});
            }
        }
    }
    pairStart_[clues_.size()] = static_cast<int>(pairs_.size());

    queued1_.assign(clues_.size(), 0);
    queued2_.assign(clues_.size(), 0);
    reasonA_.assign(count, -1);
    reasonB_.assign(count, -1);
    // Rounded up, so a partly filled last column of tiles still counts: a width of 9 with tiles of
    // 4 would give 3 columns.
    tileColumns_ = (width + kTile - 1) / kTile;
    keys_.resize(static_cast<std::size_t>(count) * 2);
    tileAt_.resize(count);
    for (int block = 0; block < count; ++block) {
        // White at the even index and black at the odd one, matching the state values 0 and 1 that
        // are added to block * 2 elsewhere.
        keys_[block * 2] = blockKey(block, false);
        keys_[block * 2 + 1] = blockKey(block, true);
        tileAt_[block] = (block / width) / kTile * tileColumns_ + (block % width) / kTile;
    }
    // Each tile's hash is the XOR of the keys of its decided blocks and its switched-off clues.
    // Zero stands for the starting board, and XORing a key in a second time takes it out again.
    tileHash_.assign(static_cast<std::size_t>(tileColumns_) * ((height + kTile - 1) / kTile), 0);
    clueRow_.reserve(clues_.size());
    clueCol_.reserve(clues_.size());
    for (const Clue& clue : clues_) {
        clueRow_.push_back(clue.block / width);
        clueCol_.push_back(clue.block % width);
    }
    // Counts, per clue, the dropped or invalid blocks in its window during a removal trial. It has
    // to be all zero again when the trial ends, as the next one starts counting from there.
    dirtyIn_.assign(clues_.size(), 0);
    everyBlock_.resize(count);
    for (int block = 0; block < count; ++block) {
        everyBlock_[block] = block;
    }
    reachOf_.assign(count, Reach{});
}

std::uint64_t Deducer::blockKey(int block, bool black) {
    return mix(0x9e3779b97f4a7c15ull * (static_cast<std::uint64_t>(block) * 2 + (black ? 2 : 1)));
}

// The different multiplier and the extra XOR keep these keys apart from the block keys, since both
// kinds are mixed into the same tile hashes.
std::uint64_t Deducer::disabledKey(int clue) {
    return mix(0xd1b54a32d192ed03ull * (static_cast<std::uint64_t>(clue) + 1) ^
               0x5851f42d4c957f2dull);
}

int Deducer::openCount(int clue) const {
    return popcount(clues_[clue].unknown);
}

void Deducer::setSolution(const std::vector<bool>& bits) {
    solution_.assign(bits.begin(), bits.end());
}

// Switches a clue on or off without queueing it or checking it against the board. A disabled
// clue's counts are still kept up by assign() and unassign(), so it can be enabled again at any
// time without recounting.
void Deducer::setEnabled(int clue, bool enabled) {
    if (clues_[clue].enabled != enabled) {
        // What-ifs reaching the clue read it.
        tileHash_[tileAt_[clues_[clue].block]] ^= disabledKey(clue);
    }
    clues_[clue].enabled = enabled;
}

std::span<const int> Deducer::coveringClues(int block) const {
    return std::span<const int>(coveringClues_)
        .subspan(coverStart_[block], coverStart_[block + 1] - coverStart_[block]);
}

// On a board 10 wide, bit 8 of the clue on block 25 is one row down and one column right: 25 + 10
// + 1 = 36. The bit must come from a mask that leaves out positions off the board.
int Deducer::blockAt(int clue, int bit) const {
    return clues_[clue].block + (bit / 3 - 1) * width_ + (bit % 3 - 1);
}

void Deducer::blocksOf(int clue, std::uint16_t mask, std::vector<int>& out) const {
    out.clear();
    for (int bit = 0; bit < 9; ++bit) {
        if (mask & (1u << bit)) {
            out.push_back(blockAt(clue, bit));
        }
    }
}

// Inlined: every decision queues the clues around it.
[[gnu::always_inline]] inline void Deducer::enqueue(int clue) {
    // The flags keep a clue from standing in the same queue twice. Each rule has its own queue
    // because a clue finished with rule 1 may still be waiting for rule 2.
    if (!queued1_[clue]) {
        queued1_[clue] = 1;
        queue1_.push_back(clue);
    }
    if (!queued2_[clue]) {
        queued2_[clue] = 1;
        queue2_.push_back(clue);
    }
}

// Resets the flags along with the queues; a flag left at 1 would keep its clue from being queued
// again.
void Deducer::clearQueues() {
    for (const int clue : queue1_) {
        queued1_[clue] = 0;
    }
    for (const int clue : queue2_) {
        queued2_[clue] = 0;
    }
    queue1_.clear();
    queue2_.clear();
    head1_ = 0;
    head2_ = 0;
}

// Decides an undecided block and brings all that depends on it up to date; the caller checks that
// it is undecided. ruleA_ and ruleB_ name the clues at work and are stored as the reason, -1 when
// no rule is (a what-if). False means a contradiction, with the block still on the trail for
// undo() to take back.
bool Deducer::assign(int block, bool black) {
    tileHash_[tileAt_[block]] ^= keys_[block * 2 + (black ? 1 : 0)];
    state_[block] = black ? 1 : 0;
    trail_.push_back(block);
    reasonA_[block] = ruleA_;
    reasonB_[block] = ruleB_;
    // Every covering clue is updated, even after a contradiction, so undo stays exact.
    for (int at = coverStart_[block]; at < coverStart_[block + 1]; ++at) {
        Clue& clue = clues_[covers_[at].clue];
        clue.unknown &= static_cast<std::uint16_t>(~covers_[at].bit);
        if (black) {
            --clue.remaining;
        }
        if (clue.enabled) {
            // A clue fails when it has too many blacks already or too few open blocks left: with 2
            // blacks still needed and 2 open, making one of them white leaves 2 needed and 1 open.
            if (clue.remaining < 0 || clue.remaining > popcount(clue.unknown)) {
                contradiction_ = true;
                if (reaching_) {
                    noteUsed(covers_[at].clue);
                }
            }
            enqueue(covers_[at].clue);
        }
    }
    return !contradiction_;
}

// Takes decisions back, newest first, until the trail is `mark` long. It also throws away all
// queued work, so a caller that wants to go on deducing must queue the clues again.
void Deducer::undo(std::size_t mark) {
    while (trail_.size() > mark) {
        unassign(trail_.back());
        trail_.pop_back();
    }
    contradiction_ = false;
    clearQueues();
}

bool Deducer::setMask(int clue, std::uint16_t mask, bool black) {
    for (int bit = 0; bit < 9; ++bit) {
        if ((mask & (1u << bit)) == 0) {
            continue;
        }
        const int block = blockAt(clue, bit);
        // Blocks decided in the meantime are skipped, because assigning one twice would count it
        // twice in the clues around it.
        if (state_[block] == kUnknown && !assign(block, black)) {
            return false;
        }
    }
    return true;
}

// The single-clue rule: with no blacks left to place, all open blocks are white; with as many left
// as there are open blocks, all are black. With 3 needed and 3 open it sets three blacks; with 2
// needed and 3 open it decides nothing. False means a contradiction.
bool Deducer::applyRule1(int index, bool& changed) {
    const Clue& clue = clues_[index];
    const int open = popcount(clue.unknown);
    if (clue.remaining < 0 || clue.remaining > open) {
        contradiction_ = true;
        return false;
    }
    if (open == 0 || (clue.remaining != 0 && clue.remaining != open)) {
        return true;
    }
    changed = true;
    ruleA_ = index;
    // The mask and colour are passed by value, as `clue` refers to the live counts that setMask()
    // changes with each block.
    const bool consistent = setMask(index, clue.unknown, clue.remaining != 0);
    ruleA_ = -1;
    return consistent;
}

// Inlined: the pair rule is the inner loop of every deduction.
[[gnu::always_inline]] inline Deducer::PairForce Deducer::pairForce(int a, const Pair& pair) const {
    // Compares two overlapping clues without changing the board, through the least and most blacks
    // their shared open blocks can hold. Example: A needs 3 with 2 open blocks of its own, B needs
    // 1 with 1 of its own, and 2 are shared. Then low = max(0, 1, 0) = 1 and high = min(2, 3, 1) =
    // 1, so A's own 2 are black, B's own one is white, and the shared two stay open. A colour of
    // -1 means not forced.
    PairForce force;
    const Clue& clueA = clues_[a];
    force.both = clueA.unknown & pair.shared;
    // Undecided blocks in the overlap are undecided in the other window too.
    if (force.both == 0) {
        return force;
    }
    const Clue& clueB = clues_[pair.other];
    if (!clueB.enabled) {
        return force;
    }
    const int inBoth = popcount(force.both);
    force.onlyA = clueA.unknown & static_cast<std::uint16_t>(~pair.shared);
    force.onlyB = clueB.unknown & static_cast<std::uint16_t>(~pair.sharedOther);
    const int inA = popcount(force.onlyA);
    const int inB = popcount(force.onlyB);
    const int needA = clueA.remaining;
    const int needB = clueB.remaining;
    // Blacks in the overlap: each clue must fit the rest of its count outside it.
    const int low = std::max({0, needA - inA, needB - inB});
    const int high = std::min({inBoth, needA, needB});
    if (low > high) {
        force.contradiction = true;
        return force;
    }
    // From this snapshot: the three block sets are disjoint.
    if (inA > 0 && needA - low == 0) {
        force.onlyAColour = 0;
    } else if (inA > 0 && needA - high == inA) {
        force.onlyAColour = 1;
    }
    if (inB > 0 && needB - low == 0) {
        force.onlyBColour = 0;
    } else if (inB > 0 && needB - high == inB) {
        force.onlyBColour = 1;
    }
    if (low == inBoth) {
        force.bothColour = 1;
    } else if (high == 0) {
        force.bothColour = 0;
    }
    return force;
}

[[gnu::always_inline]] inline bool Deducer::examinePair(int a, const Pair& pair, bool& changed) {
    const PairForce force = pairForce(a, pair);
    if (!force.contradiction && force.onlyAColour < 0 && force.onlyBColour < 0 &&
        force.bothColour < 0) {
        return true;
    }
    // Noted before acting, because a pair that contradicts matters to the trial's outcome just as
    // one that decides does.
    if (reaching_) {
        noteUsed(a);
        noteUsed(pair.other);
    }
    if (force.contradiction) {
        contradiction_ = true;
        return false;
    }
    changed = true;
    const int other = pair.other;
    ruleA_ = a;
    ruleB_ = other;
    // All three masks come from the snapshot in `force`, so blocks set by the first call do not
    // shift what the later ones mean. A contradiction stops the chain.
    const bool consistent =
        (force.onlyAColour < 0 || setMask(a, force.onlyA, force.onlyAColour == 1)) &&
        (force.onlyBColour < 0 || setMask(other, force.onlyB, force.onlyBColour == 1)) &&
        (force.bothColour < 0 || setMask(a, force.both, force.bothColour == 1));
    ruleA_ = -1;
    ruleB_ = -1;
    return consistent;
}

bool Deducer::applyRule2(int clue, bool& changed) {
    for (int at = pairStart_[clue]; at < pairStart_[clue + 1]; ++at) {
        if (clues_[clue].unknown == 0) {
            return true;
        }
        if (!examinePair(clue, pairs_[at], changed)) {
            return false;
        }
    }
    return true;
}

// Works the queues until nothing more follows, a contradiction appears (false) or `budget`
// deciding steps are used up. Rule 1 goes first, so the pair rule runs when no single clue is
// waiting. A step is one clue that decided something, however many blocks it set. A negative
// budget means no limit. `grade` is raised to the highest rule that decided, never lowered.
bool Deducer::run(int maxRule, int& grade, int budget, bool& exhausted) {
    int steps = 0;
    exhausted = false;
    for (;;) {
        if (contradiction_) {
            return false;
        }
        bool changed = false;
        int rule = 0;
        if (head1_ < queue1_.size()) {
            const int clue = queue1_[head1_++];
            queued1_[clue] = 0;
            // An emptied queue starts again at the front and reuses its storage. This comes before
            // the rule is applied, since the rule may queue more clues.
            if (head1_ == queue1_.size()) {
                queue1_.clear();
                head1_ = 0;
            }
            if (!clues_[clue].enabled) {
                continue;
            }
            rule = 1;
            // A clue reads its window; what it decides, the windows around those blocks.
            const bool held = applyRule1(clue, changed);
            if (reaching_) {
                widenReach(clue, changed ? 3 : 1);
                if (changed || !held) {
                    noteUsed(clue);
                }
            }
            if (!held) {
                return false;
            }
        } else if (maxRule >= 2 && head2_ < queue2_.size()) {
            const int clue = queue2_[head2_++];
            queued2_[clue] = 0;
            if (head2_ == queue2_.size()) {
                queue2_.clear();
                head2_ = 0;
            }
            if (!active(clue)) {
                continue;
            }
            rule = 2;
            // A pair reads both windows, up to three blocks out; deciding reaches two more.
            const bool held = applyRule2(clue, changed);
            if (reaching_) {
                widenReach(clue, changed ? 5 : 3);
            }
            if (!held) {
                return false;
            }
        } else {
            return true;
        }
        if (changed) {
            grade = std::max(grade, rule);
            effort_.pairSteps += rule == 2 ? 1 : 0;
            if (budget >= 0 && ++steps >= budget) {
                // Running out of steps is not a contradiction: the result is still true, and the
                // clues left in the queues are cleared by the undo() that ends the trial.
                exhausted = true;
                return !contradiction_;
            }
        }
    }
}

bool Deducer::propagate() {
    int grade = 0;
    bool exhausted = false;
    return run(2, grade, -1, exhausted);
}

// Tries a colour on the board itself, and returns true if it leads to a contradiction, so the
// other colour must hold. A trial that runs out of steps proves nothing and returns false. Board
// and effort are put back, but reach_ (what was read) and used_ (the clues that decided something)
// stay for the caller. The queues should be empty on entry, as undo() clears them.
bool Deducer::whatIf(int block, bool black) {
    const std::size_t before = mark();
    const Effort outside = effort_;
    int grade = 0;
    bool exhausted = false;
    // Deciding the block reads the clues around it, whose windows reach two blocks further.
    const int row = block / width_;
    const int col = block % width_;
    reach_ = {row - 2, row + 2, col - 2, col + 2};
    used_ = Reach{};
    reaching_ = true;
    const bool consistent = assign(block, black) && run(2, grade, kWhatIfSteps, exhausted);
    reaching_ = false;
    undo(before);
    effort_ = outside;
    return !consistent;
}

void Deducer::noteUsed(int clue) {
    const int row = clueRow_[clue];
    const int col = clueCol_[clue];
    // A rectangle whose bottom is above its top is empty; the first clue noted replaces it instead
    // of widening it.
    if (used_.bottom < used_.top) {
        used_ = {row, row, col, col};
        return;
    }
    used_.top = std::min(used_.top, row);
    used_.bottom = std::max(used_.bottom, row);
    used_.left = std::min(used_.left, col);
    used_.right = std::max(used_.right, col);
}

void Deducer::widenReach(int clue, int margin) {
    const int row = clueRow_[clue];
    const int col = clueCol_[clue];
    // The rectangle may grow past the board's edges; tilesOf() cuts it back before it is used as
    // an index.
    reach_.top = std::min(reach_.top, row - margin);
    reach_.bottom = std::max(reach_.bottom, row + margin);
    reach_.left = std::min(reach_.left, col - margin);
    reach_.right = std::max(reach_.right, col + margin);
}

std::uint64_t Deducer::reachHash(const Reach& reach) const {
    std::uint64_t hash = 0;
    for (int r = reach.top; r <= reach.bottom; ++r) {
        for (int c = reach.left; c <= reach.right; ++c) {
            hash ^= tileHash_[r * tileColumns_ + c];
        }
    }
    return hash;
}

Deducer::Reach Deducer::tilesOf(const Reach& reach) const {
    // Turns a block rectangle into the tiles that touch it. With tiles of 4, rows -2 to 9 on a
    // board 20 high become tile rows 0 to 2.
    return {std::max(0, reach.top) / kTile, std::min(height_ - 1, reach.bottom) / kTile,
            std::max(0, reach.left) / kTile, std::min(width_ - 1, reach.right) / kTile};
}

bool Deducer::whatIfKnown(int block, bool black, bool& contradicts) {
    if (whatIfs_.empty()) {
        return false;
    }
    const std::size_t first = (static_cast<std::size_t>(block) * 2 + (black ? 1 : 0)) * kKept;
    for (std::size_t at = first; at < first + kKept; ++at) {
        const Outcome& known = whatIfs_[at];
        // The same hash over the tiles the trial read is taken to mean the same decided blocks and
        // disabled clues there, so the trial would run the same way. Changes elsewhere on the
        // board do not matter.
        if (known.valid && reachHash(known.tiles) == known.hash) {
            contradicts = known.contradicts;
            lastReach_ = known.used;
            return true;
        }
    }
    return false;
}

// Answers from memory where it can, otherwise runs the trial and keeps its outcome. Either way
// lastReach_ afterwards holds the clues the outcome rests on, which the caller records before the
// next trial overwrites it.
bool Deducer::whatIfRemembered(int block, bool black) {
    bool contradicts = false;
    if (whatIfKnown(block, black, contradicts)) {
        return contradicts;
    }
    contradicts = whatIf(block, black);
    lastReach_ = used_;
    if (whatIfs_.empty()) {
        // Made on the first what-if: most boards the solver sees never get that far.
        whatIfs_.assign(state_.size() * 2 * kKept, Outcome{});
        nextKept_.assign(state_.size() * 2, 0);
    }
    // The oldest of the kept outcomes makes room.
    const std::size_t index = static_cast<std::size_t>(block) * 2 + (black ? 1 : 0);
    Outcome& known = whatIfs_[index * kKept + nextKept_[index]];
    nextKept_[index] = static_cast<std::uint8_t>((nextKept_[index] + 1) % kKept);
    known.valid = true;
    known.contradicts = contradicts;
    known.used = used_;
    known.tiles = tilesOf(reach_);
    // Hashed after whatIf() has undone its trial, so it describes the board the trial started
    // from, which is what a later lookup compares.
    known.hash = reachHash(known.tiles);
    return contradicts;
}

// Queues every enabled clue and deduces as far as maxRule allows. True means no contradiction, not
// that the board is solved.
bool Deducer::deduce(int maxRule, int& grade) {
    if (contradiction_) {
        return false;
    }
    for (int clue = 0; clue < clueCount(); ++clue) {
        if (clues_[clue].enabled) {
            enqueue(clue);
        }
    }
    return deduceQueued(maxRule, grade);
}

void Deducer::saveDerivation(Derivation& out) const {
    out.blocks = trail_;
    out.black.resize(trail_.size());
    out.clueA.resize(trail_.size());
    out.clueB.resize(trail_.size());
    out.reach.resize(trail_.size());
    for (std::size_t at = 0; at < trail_.size(); ++at) {
        const int block = trail_[at];
        out.black[at] = static_cast<std::uint8_t>(state_[block] == 1);
        out.clueA[at] = reasonA_[block];
        out.clueB[at] = reasonB_[block];
        // The reach is kept for what-if decisions, marked by a negative reasonA_. For the others
        // the clues are the reason, and an older reach left in reachOf_ must not be copied.
        out.reach[at] = reasonA_[block] < 0 ? reachOf_[block] : Reach{};
    }
}

// Reverses the board side of assign(): hash, state and clue counts. Trail and reasons are left to
// the caller, since windowDerivable() undecides blocks that stay on the trail.
void Deducer::unassign(int block) {
    const bool black = state_[block] == 1;
    tileHash_[tileAt_[block]] ^= keys_[block * 2 + (black ? 1 : 0)];
    for (int at = coverStart_[block]; at < coverStart_[block + 1]; ++at) {
        Clue& clue = clues_[covers_[at].clue];
        clue.unknown |= covers_[at].bit;
        if (black) {
            ++clue.remaining;
        }
    }
    state_[block] = kUnknown;
}

// Undecides whatever rested, directly or through other dropped decisions, on clue `dropped`, and
// returns how many decisions stay. Requires the trail to be the one saved in `current`. dirty_
// then holds the dropped positions in order, as restore() needs them.
std::size_t Deducer::dropDependents(const Derivation& current, int dropped) {
    // A decision rests on every decided block of its clues' windows, so a dropped decision in
    // one of them drops it too; a what-if rests on what it read, so every one is dropped. In
    // order, so only earlier decisions count. The kept ones stay in place and keep their order
    // on the trail.
    dirty_.clear();
    // Before the first decision that rests on the clue (or is a what-if) nothing is dropped.
    std::size_t kept = 0;
    while (kept < current.blocks.size() && current.clueA[kept] >= 0 &&
           current.clueA[kept] != dropped && current.clueB[kept] != dropped) {
        ++kept;
    }
    for (std::size_t at = kept; at < current.blocks.size(); ++at) {
        const int block = current.blocks[at];
        const int a = current.clueA[at];
        const int b = current.clueB[at];
        const bool drop =
            a < 0 || a == dropped || b == dropped || dirtyIn_[a] > 0 || (b >= 0 && dirtyIn_[b] > 0);
        if (!drop) {
            // `kept` never runs ahead of `at`, so the trail is closed up in place while the order
            // is read from `current`.
            trail_[kept++] = block;
            continue;
        }
        dirty_.push_back(static_cast<int>(at));
        for (int cover = coverStart_[block]; cover < coverStart_[block + 1]; ++cover) {
            ++dirtyIn_[covers_[cover].clue];
        }
    }
    trail_.resize(kept);
    clearQueues();
    // Only clues with an undecided block can decide anything.
    for (const int at : dirty_) {
        const int block = current.blocks[at];
        unassign(block);
        for (int cover = coverStart_[block]; cover < coverStart_[block + 1]; ++cover) {
            const int clue = covers_[cover].clue;
            dirtyIn_[clue] = 0;
            if (clues_[clue].enabled) {
                enqueue(clue);
            }
        }
    }
    return kept;
}

void Deducer::restore(const Derivation& current, std::size_t kept) {
    // Its dropped decisions again, with their rules, in its order.
    undo(kept);
    for (const int at : dirty_) {
        const int block = current.blocks[at];
        reapply(block, current.black[at] != 0);
        reasonA_[block] = current.clueA[at];
        reasonB_[block] = current.clueB[at];
        reachOf_[block] = current.reach[at];
    }
    // The kept decisions had been moved together and the dropped ones put back without touching
    // the trail, so copying the whole saved order makes it match the derivation again.
    trail_ = current.blocks;
}

// Decides a block without checking clues, queueing them or touching the trail. It is for colours
// already known to fit; the caller handles trail and reasons.
void Deducer::reapply(int block, bool black) {
    state_[block] = black ? 1 : 0;
    tileHash_[tileAt_[block]] ^= keys_[block * 2 + state_[block]];
    for (int cover = coverStart_[block]; cover < coverStart_[block + 1]; ++cover) {
        Clue& clue = clues_[covers_[cover].clue];
        clue.unknown &= static_cast<std::uint16_t>(~covers_[cover].bit);
        if (black) {
            --clue.remaining;
        }
    }
}

// Tries the removal by deducing the dependent decisions again. On success the new derivation stays
// on the board and trail; on failure the board is back as `current` had it. The clue must be
// disabled beforehand, since nothing here does so.
bool Deducer::solvesWithout(const Derivation& current, int dropped, int maxRule) {
    const std::size_t kept = dropDependents(current, dropped);
    int grade = 0;
    if (!contradiction_ && deduceQueued(maxRule, grade) && solved()) {
        return true;
    }
    restore(current, kept);
    return false;
}

void Deducer::noteWhatIf(int block) {
    reachOf_[block] = lastReach_;
    ++effort_.whatIfSteps;
}

// Goes once through `blocks`, trying colours on the undecided ones and fixing the opposite of any
// that contradicts. `found` tells whether anything was decided, so callers can go round again
// until a pass brings nothing. False means that a contradiction came up.
bool Deducer::whatIfAmong(std::span<const int> blocks, bool& found, int& grade) {
    found = false;
    for (const int block : blocks) {
        if (state_[block] != kUnknown) {
            continue;
        }
        bool covered = false;
        for (const int clue : coveringClues(block)) {
            covered = covered || clues_[clue].enabled;
        }
        // With no enabled clue over the block, neither colour can break or trigger anything, so a
        // trial would be wasted.
        if (!covered) {
            continue;
        }
        for (const bool black : {true, false}) {
            if (isSolution(block, black) || !whatIfRemembered(block, black)) {
                continue;
            }
            found = true;
            grade = std::max(grade, 3);
            noteWhatIf(block);
            bool exhausted = false;
            // The consequences are worked out in full before the next trial, which leaves the
            // queues empty for whatIf() and may decide later blocks in the list without a trial.
            if (!assign(block, !black) || !run(2, grade, -1, exhausted)) {
                return false;
            }
            break;
        }
    }
    return true;
}

// Checks whether the square around the dropped clue can be deduced again while everything outside
// it stays decided. The real trial has less to go on, so a failure here is taken as a refusal,
// while a pass still needs the full replay. The board is restored either way.
bool Deducer::windowDerivable(int dropped, int maxRule, int radius) {
    // Undecided in place: the trail keeps them, and what is deduced goes above `before`.
    window_.clear();
    const std::size_t before = mark();
    const int row = clueRow_[dropped];
    const int col = clueCol_[dropped];
    for (int r = std::max(0, row - radius); r <= std::min(height_ - 1, row + radius); ++r) {
        for (int c = std::max(0, col - radius); c <= std::min(width_ - 1, col + radius); ++c) {
            window_.push_back(r * width_ + c);
        }
    }
    saved_.clear();
    for (const int block : window_) {
        // Saved before unassign(), which wipes the colour; the deduction below overwrites the
        // reasons and reaches.
        saved_.push_back({reasonA_[block], reasonB_[block], state_[block] == 1, reachOf_[block]});
        unassign(block);
    }
    clearQueues();
    for (const int block : window_) {
        for (int cover = coverStart_[block]; cover < coverStart_[block + 1]; ++cover) {
            if (clues_[covers_[cover].clue].enabled) {
                enqueue(covers_[cover].clue);
            }
        }
    }
    int grade = 0;
    bool exhausted = false;
    bool held = run(std::min(maxRule, 2), grade, -1, exhausted);
    const auto allDecided = [&] {
        return std::all_of(window_.begin(), window_.end(),
                           [&](int block) { return state_[block] != kUnknown; });
    };
    while (held && maxRule >= 3 && !allDecided()) {
        bool found = false;
        held = whatIfAmong(window_, found, grade);
        if (!found) {
            break;
        }
    }
    const bool derivable = held && allDecided();
    // Removes the decisions made above the mark, which leaves the window undecided, so its blocks
    // can be put back exactly once each.
    undo(before);
    for (std::size_t at = 0; at < window_.size(); ++at) {
        const int block = window_[at];
        reapply(block, saved_[at].black);
        reasonA_[block] = saved_[at].clueA;
        reasonB_[block] = saved_[at].clueB;
        reachOf_[block] = saved_[at].reach;
    }
    return derivable;
}

void Deducer::byDistance(int clue, std::vector<int>& blocks) const {
    const int row = clueRow_[clue];
    const int col = clueCol_[clue];
    const auto distance = [&](int block) {
        // The larger of the row and column distances: two rows and one column away counts as 2.
        // The stable sort keeps blocks at equal distance in their earlier order.
        return std::max(std::abs(block / width_ - row), std::abs(block % width_ - col));
    };
    std::stable_sort(blocks.begin(), blocks.end(),
                     [&](int a, int b) { return distance(a) < distance(b); });
}

void Deducer::place(int block, bool black, int clueA, int clueB, const Reach& reach) {
    reapply(block, black);
    trail_.push_back(block);
    reasonA_[block] = clueA;
    reasonB_[block] = clueB;
    reachOf_[block] = reach;
}

// Asks whether the clues that once forced this block would still force the same colour on the
// present board. The block must be undecided. What-if decisions have no clues and get false, as
// does any decision with a disabled clue.
bool Deducer::stillDecides(int block, bool black, int clueA, int clueB) const {
    if (clueA < 0 || !clues_[clueA].enabled || (clueB >= 0 && !clues_[clueB].enabled)) {
        return false;
    }
    const Clue& clue = clues_[clueA];
    if (clueB < 0) {
        return black ? clue.remaining == popcount(clue.unknown) : clue.remaining == 0;
    }
    // The block lies in clueA's window (its own part or the overlap) or in clueB's own part.
    std::uint16_t bit = 0;
    for (int cover = coverStart_[block]; cover < coverStart_[block + 1]; ++cover) {
        if (covers_[cover].clue == clueA) {
            bit = covers_[cover].bit;
        }
    }
    const int colour = black ? 1 : 0;
    for (int at = pairStart_[clueA]; at < pairStart_[clueA + 1]; ++at) {
        if (pairs_[at].other != clueB) {
            continue;
        }
        const PairForce force = pairForce(clueA, pairs_[at]);
        // A zero bit means the block is outside clueA's window, so the pair can have decided it
        // only as part of clueB's own blocks.
        return bit != 0 ? ((force.onlyA & bit) != 0 && force.onlyAColour == colour) ||
                              ((force.both & bit) != 0 && force.bothColour == colour)
                        : force.onlyBColour == colour;
    }
    return false;
}

bool Deducer::invalidNear(const Reach& reach) const {
    // A clue the what-if rests on read the blocks of its window.
    const auto inside = [&](int block) {
        const int row = block / width_;
        const int col = block % width_;
        // `reach` bounds the clues' centres, and their windows go one block further on each side.
        return row >= reach.top - 1 && row <= reach.bottom + 1 && col >= reach.left - 1 &&
               col <= reach.right + 1;
    };
    return std::any_of(invalid_.begin(), invalid_.end(), inside);
}

// Goes through the saved decisions in order from the first that rests on the dropped clue, trying
// the cheapest grounds first: untouched reasons, the same clues still forcing the colour, then a
// new what-if. What fails all three is left undecided in invalid_. Returns the trail length to
// undo to. The counts in dirtyIn_ stay set until clearInvalid().
std::size_t Deducer::replayWithout(const Derivation& current, int dropped, int maxRule) {
    const int row = clueRow_[dropped];
    const int col = clueCol_[dropped];
    const auto reads = [&](const Reach& reach) {
        return row >= reach.top && row <= reach.bottom && col >= reach.left && col <= reach.right;
    };
    const auto restsOnDropped = [&](std::size_t at) {
        const int a = current.clueA[at];
        return a >= 0 ? a == dropped || current.clueB[at] == dropped : reads(current.reach[at]);
    };
    std::size_t from = 0;
    while (from < current.blocks.size() && !restsOnDropped(from)) {
        ++from;
    }
    undo(from);
    invalid_.clear();
    for (std::size_t at = from; at < current.blocks.size(); ++at) {
        const int block = current.blocks[at];
        const bool black = current.black[at] != 0;
        const int a = current.clueA[at];
        const int b = current.clueB[at];
        // What is decided now is what was decided at this point before, less the invalid
        // blocks: a decision that read none of them (and not the dropped clue) stands as it was.
        const bool intact =
            a >= 0 ? a != dropped && b != dropped && dirtyIn_[a] == 0 && (b < 0 || dirtyIn_[b] == 0)
                   : !reads(current.reach[at]) && !invalidNear(current.reach[at]);
        if (intact) {
            place(block, black, a, b, current.reach[at]);
            continue;
        }
        if (stillDecides(block, black, a, b)) {
            place(block, black, a, b, Reach{});
            continue;
        }
        // The opposite colour is the one tried: if it contradicts, the saved colour is proved, now
        // with a what-if as its reason.
        if (maxRule >= 3 && !isSolution(block, !black) && whatIfRemembered(block, !black)) {
            place(block, black, -1, -1, lastReach_);
            ++effort_.whatIfSteps;
            continue;
        }
        invalid_.push_back(block);
        for (int cover = coverStart_[block]; cover < coverStart_[block + 1]; ++cover) {
            // Later decisions that read this block through one of these clues are no longer intact
            // and must find new grounds.
            ++dirtyIn_[covers_[cover].clue];
        }
    }
    return from;
}

void Deducer::clearInvalid() {
    for (const int block : invalid_) {
        for (int cover = coverStart_[block]; cover < coverStart_[block + 1]; ++cover) {
            dirtyIn_[covers_[cover].clue] = 0;
        }
    }
    invalid_.clear();
}

// Tells whether the solution still follows without clue `dropped`, which must already be disabled,
// with the board and trail as saved in `current`. True leaves the new derivation on the trail;
// false leaves the old one there. Small windows are tried first because they can refuse without a
// replay.
bool Deducer::derivesWithout(const Derivation& current, int dropped, int maxRule) {
    // Fewer clues never decide more.
    if (!solved()) {
        return false;
    }
    // Without what-ifs, deducing the dropped decisions again from the rest costs less than
    // going through the derivation.
    if (maxRule < 3) {
        return solvesWithout(current, dropped, maxRule);
    }
    // The blocks around the clue first. A wider window pays only while trials that pass the
    // windows are mostly refused all the same (as on noise, unlike art or a checkerboard, where
    // most get through): it is used while refusals after them are at least as many as passes.
    // The near window is left out where it would take half the board, the wide one is made as
    // large as the board at most.
    if (2 * kNearWindow * kNearWindow <= blockCount() &&
        !windowDerivable(dropped, maxRule, kNearWindow / 2)) {
        return false;
    }
    int wide = kWideWindow;
    // Shrinks in steps of 2 to keep the side odd and the clue in the centre. On a board of 100
    // blocks, 11 * 11 = 121 is too large and 9 * 9 = 81 fits, giving a radius of 4.
    while (wide > kNearWindow && wide * wide > blockCount()) {
        wide -= 2;
    }
    // After 6 passes the wide window is used with 3 late refusals (6 >= 6) but not with 2 (4 < 6).
    // With no passes yet, the test holds.
    if (wide > kNearWindow && refusedLate_ * 2 >= passedWindows_ &&
        !windowDerivable(dropped, maxRule, wide / 2)) {
        return false;
    }
    ++passedWindows_;
    // Counted as refused in advance; both ways of succeeding below take it back, so the failing
    // end needs no count of its own.
    ++refusedLate_;
    const std::size_t from = replayWithout(current, dropped, maxRule);
    if (invalid_.empty()) {
        --refusedLate_;
        return true;
    }
    // The invalid blocks are the only open ones: deduction goes on from their clues, and
    // what-ifs look near the dropped clue first.
    for (const int block : invalid_) {
        for (int cover = coverStart_[block]; cover < coverStart_[block + 1]; ++cover) {
            if (clues_[covers_[cover].clue].enabled) {
                enqueue(covers_[cover].clue);
            }
        }
    }
    byDistance(dropped, invalid_);
    int grade = 0;
    bool exhausted = false;
    bool held = true;
    while (held && run(2, grade, -1, exhausted)) {
        if (solved()) {
            clearInvalid();
            --refusedLate_;
            return true;
        }
        bool found = false;
        held = whatIfAmong(invalid_, found, grade);
        if (!found) {
            break;
        }
    }
    // Clears the dirtyIn_ counts while invalid_ still lists the blocks they came from. The undo()
    // that follows also resets a contradiction, and place() then rebuilds the old tail in its
    // saved order.
    clearInvalid();
    undo(from);
    for (std::size_t at = from; at < current.blocks.size(); ++at) {
        place(current.blocks[at], current.black[at] != 0, current.clueA[at], current.clueB[at],
              current.reach[at]);
    }
    return false;
}

// Switches between the rules and what-ifs: the cheaper rules run dry first, then one pass of
// trials over the board, and round again while a pass decides something. It ends without a
// contradiction when solved, when maxRule allows no what-ifs, or when a pass finds nothing, so
// callers check solved() themselves.
bool Deducer::deduceQueued(int maxRule, int& grade) {
    bool exhausted = false;
    for (;;) {
        if (!run(std::min(maxRule, 2), grade, -1, exhausted)) {
            return false;
        }
        if (maxRule < 3 || solved()) {
            return true;
        }
        bool found = false;
        if (!whatIfAmong(everyBlock_, found, grade)) {
            return false;
        }
        if (!found) {
            return true;
        }
    }
}

}  // namespace vantorelle::levelgen
