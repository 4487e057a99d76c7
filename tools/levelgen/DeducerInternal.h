#pragma once

// Internal to levelgen_core: the propagation engine under the solver and the generator.
//
// Each clue keeps its remaining black count and a 9-bit mask of the undecided blocks of its 3x3
// window (bit (dr + 1) * 3 + (dc + 1) for the block at row offset dr, column offset dc), updated
// incrementally as blocks are decided. Decisions go on a trail so a search can undo them.
//
// Deduction rules, by the grade a person needs for them:
//   1 one clue: its remaining count is 0 or equals its undecided blocks;
//   2 two overlapping clues: bounds on the blacks of the overlap force one side or the overlap;
//   3 what-if: assuming a block black (or white) leads to a contradiction by rules 1 and 2
//     within a few steps, so it is the other colour.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vantorelle::levelgen {

class Deducer {
public:
    static constexpr std::int8_t kUnknown = -1;

    // `clues` per block, negative = no clue. Every clue starts enabled.
    Deducer(int width, int height, std::span<const int> clues);

    int width() const { return width_; }
    int height() const { return height_; }
    int blockCount() const { return static_cast<int>(state_.size()); }
    std::int8_t state(int block) const { return state_[block]; }
    int decidedCount() const { return static_cast<int>(trail_.size()); }
    bool solved() const { return trail_.size() == state_.size(); }
    bool contradiction() const { return contradiction_; }

    // The clue on a block, by clue number (clues are numbered in block order).
    int clueCount() const { return static_cast<int>(clues_.size()); }
    int clueBlock(int clue) const { return clues_[clue].block; }
    int clueOf(int block) const { return clueAt_[block]; }  // -1 when the block has no clue

    // Where the one solution is known (a picture being thinned), a what-if that assumes a block
    // its own colour never meets a contradiction, so it is not tried: the deductions stay the
    // same.
    void setSolution(const std::vector<bool>& bits);

    // A disabled clue takes no part in deductions made from then on; what is decided stays (every
    // clue's counts follow every decision, enabled or not).
    void setEnabled(int clue, bool enabled);
    bool enabled(int clue) const { return clues_[clue].enabled; }

    // Decides a block; false when some clue can no longer be met.
    bool assign(int block, bool black);
    std::size_t mark() const { return trail_.size(); }
    int trailAt(std::size_t at) const { return trail_[at]; }  // decisions in order
    void undo(std::size_t mark);

    // Applies rules up to `maxRule` (1 to 3) until none applies. Returns false on a
    // contradiction. `grade` is raised to the hardest rule that decided a block.
    bool deduce(int maxRule, int& grade);

    // Rules 1 and 2 only, for the search; no grade kept.
    bool propagate();

    // How much work the deductions so far took: clue-pair steps that decided something and
    // what-if steps (trial runs inside a what-if are not counted).
    struct Effort {
        int pairSteps = 0;
        int whatIfSteps = 0;
    };
    const Effort& effort() const { return effort_; }

    // Rows and columns of a part of the board (empty when bottom < top).
    struct Reach {
        int top = 0;
        int bottom = -1;
        int left = 0;
        int right = -1;
    };

    // The decisions of a deduction in order, each with the clues of the rule that made it
    // (-1 when no rule of one or two clues did: a what-if or a caller's choice), and for a
    // what-if the rows and columns of the clues its contradiction rests on (those of its
    // deciding steps and the one that failed): it holds while they are enabled and their
    // windows decided as they were, whatever changes around them.
    struct Derivation {
        std::vector<int> blocks;
        std::vector<std::uint8_t> black;
        std::vector<int> clueA;
        std::vector<int> clueB;
        std::vector<Reach> reach;
    };
    void saveDerivation(Derivation& out) const;

    // Whether deduce(maxRule) from nothing decided would decide every block, with `dropped` now
    // disabled; `current` is the deduction in place, made while it was enabled. Rules 1 and 2
    // reach the same decisions whatever their order, so every decision of `current` that rests
    // neither on `dropped` nor on a decision that does is kept, and only the rest is deduced
    // again; what rule 3 then finds depends only on the decisions in place, as from nothing.
    // When true, the new deduction is in place (save it for the next call); when false,
    // `current` is back in place.
    bool solvesWithout(const Derivation& current, int dropped, int maxRule);

    // As solvesWithout (which it is for rules 1 and 2), but with rule 3 `current` is gone
    // through again in its order with `dropped` disabled: a decision that read neither the
    // dropped clue nor a block left open stands as it was; one that did is decided again on the
    // spot if its rule still decides it or a what-if does with what is decided before it, and
    // else left open; deduction then goes on from the open blocks, what-ifs nearest the dropped
    // clue first. A what-if stays sound with more decided around it, so the deduction found is
    // sound, but not always the one deduce() from nothing reaches within the what-if's step
    // limit: callers check what they keep that way. Same contract for what stays in place.
    bool derivesWithout(const Derivation& current, int dropped, int maxRule);

    // Enabled clues with undecided blocks, and undecided blocks no enabled clue covers.
    bool active(int clue) const { return clues_[clue].enabled && clues_[clue].unknown != 0; }
    std::uint16_t unknownMask(int clue) const { return clues_[clue].unknown; }
    int remaining(int clue) const { return clues_[clue].remaining; }
    int openCount(int clue) const;  // undecided blocks of the window
    // Blocks of the window of `clue` selected by a mask, in bit order.
    void blocksOf(int clue, std::uint16_t mask, std::vector<int>& out) const;
    // Calls `visit(other)` for every enabled clue that shares an undecided block with `clue`.
    template <typename Visit>
    void forEachLinked(int clue, Visit visit) const {
        const std::uint16_t open = clues_[clue].unknown;
        for (int at = pairStart_[clue]; at < pairStart_[clue + 1]; ++at) {
            const Pair& pair = pairs_[at];
            if ((open & pair.shared) != 0 && clues_[pair.other].enabled) {
                visit(pair.other);
            }
        }
    }
    // Clues covering a block (enabled or not).
    std::span<const int> coveringClues(int block) const;

private:
    struct Clue {
        int block = 0;
        int value = 0;
        int remaining = 0;          // value minus decided blacks in the window
        std::uint16_t unknown = 0;  // undecided blocks of the window
        bool enabled = true;
    };
    struct Pair {
        int other = 0;
        std::uint16_t shared = 0;       // the overlap in this clue's window
        std::uint16_t sharedOther = 0;  // the same blocks in the other clue's window
    };
    struct Cover {
        int clue = 0;
        std::uint16_t bit = 0;
    };

    int blockAt(int clue, int bit) const;
    bool setMask(int clue, std::uint16_t mask, bool black);
    bool applyRule1(int clue, bool& changed);
    bool applyRule2(int clue, bool& changed);
    // What a pair decides from a snapshot of both windows, seen from `clue`'s side: three
    // disjoint block sets, each with the colour it takes (-1 for none).
    struct PairForce {
        bool contradiction = false;
        std::uint16_t onlyA = 0;
        std::uint16_t onlyB = 0;
        std::uint16_t both = 0;
        int onlyAColour = -1;
        int onlyBColour = -1;
        int bothColour = -1;
    };
    PairForce pairForce(int clue, const Pair& pair) const;
    bool examinePair(int clue, const Pair& pair, bool& changed);
    // Rules 1 and 2 to a fixpoint, with at most `budget` deciding steps (a negative budget is
    // unlimited); `exhausted` tells when the budget ran out first.
    bool run(int maxRule, int& grade, int budget, bool& exhausted);
    bool whatIf(int block, bool black);
    bool isSolution(int block, bool black) const {
        return !solution_.empty() && (solution_[block] != 0) == black;
    }
    void unassign(int block);  // the clue side of undoing, trail untouched
    void widenReach(int clue, int margin);
    void noteUsed(int clue);  // a clue the running what-if's contradiction rests on
    // A what-if is a function of the decisions and enabled clues within its reach, so its
    // outcome is kept with a hash of the tiles it covered and reused while that hash holds;
    // the scan of rule 3 meets the same what-ifs again and again, across trials too.
    // Leaves the clues the contradiction rests on in lastReach_.
    bool whatIfRemembered(int block, bool black);
    bool whatIfKnown(int block, bool black, bool& contradicts);
    Reach tilesOf(const Reach& reach) const;
    std::uint64_t reachHash(const Reach& tiles) const;
    static std::uint64_t blockKey(int block, bool black);
    static std::uint64_t disabledKey(int clue);
    bool deduceQueued(int maxRule, int& grade);
    // The trail cut to the decisions of `current` that rest on nothing dropped (no what-if
    // does), the rest undecided (kept in dirty_) with their clues queued.
    std::size_t dropDependents(const Derivation& current, int dropped);
    // `current` in place again after a trial that cut the trail to `kept`.
    void restore(const Derivation& current, std::size_t kept);
    // Whether the blocks within `radius` rows and columns of `dropped` (now disabled) are deduced
    // again with every other block decided as now (the whole board is). With less decided they
    // could not be either, so false rejects a trial without a deduction of the board.
    bool windowDerivable(int dropped, int maxRule, int radius);
    void reapply(int block, bool black);  // a block decided again off the trail
    // A block decided again on the trail, with the rule (or what-if reach) behind it.
    void place(int block, bool black, int clueA, int clueB, const Reach& reach);
    // Whether the rule that decided the block before (clueB -1 for rule 1) still does now.
    bool stillDecides(int block, bool black, int clueA, int clueB) const;
    // Whether a block left open lies in the window of a clue within a what-if's basis.
    bool invalidNear(const Reach& reach) const;
    // derivesWithout's pass through `current`; returns where it started (the first decision
    // resting on `dropped`), with the blocks it left open in invalid_.
    std::size_t replayWithout(const Derivation& current, int dropped, int maxRule);
    void clearInvalid();
    // The what-ifs found in one pass over `blocks` (undecided ones only), each followed by its
    // consequences; `found` tells whether there was one. False on a contradiction.
    bool whatIfAmong(std::span<const int> blocks, bool& found, int& grade);
    void byDistance(int clue, std::vector<int>& blocks) const;  // nearest to the clue first
    void noteWhatIf(int block);
    void enqueue(int clue);
    void clearQueues();

    int width_ = 0;
    int height_ = 0;
    std::vector<std::int8_t> state_;
    std::vector<Clue> clues_;
    std::vector<int> clueAt_;
    std::vector<int> coverStart_;  // covers of block b: coverStart_[b] .. coverStart_[b + 1]
    std::vector<Cover> covers_;
    std::vector<int> coveringClues_;  // the clues of covers_, for coveringClues()
    std::vector<int> pairStart_;
    std::vector<Pair> pairs_;
    std::vector<int> trail_;
    std::vector<int> reasonA_;  // per decided block: the clues of the rule that decided it
    std::vector<int> reasonB_;
    int ruleA_ = -1;  // the clues of the rule being applied, -1 outside rules
    int ruleB_ = -1;
    // 2x2 tiles, each with the XOR of the keys of its decided blocks and disabled clues.
    static constexpr int kTile = 2;
    struct Outcome {
        bool valid = false;
        bool contradicts = false;
        Reach tiles;
        Reach used;
        std::uint64_t hash = 0;
    };
    int tileColumns_ = 0;
    std::vector<std::uint64_t> tileHash_;
    std::vector<int> tileAt_;          // per block
    std::vector<std::uint64_t> keys_;  // per block and colour
    // Outcomes kept per block and colour: a trial meets what the one before met in its first
    // round, not what that trial's later rounds left.
    static constexpr std::size_t kKept = 4;
    std::vector<Outcome> whatIfs_;  // kKept per block and colour
    std::vector<std::uint8_t> nextKept_;
    Reach reach_;               // of the what-if running
    Reach used_;                // of the what-if running: the clues of its deciding steps
    std::vector<int> clueRow_;  // of each clue's block
    std::vector<int> clueCol_;
    bool reaching_ = false;     // while a what-if runs
    std::vector<int> dirtyIn_;  // per clue, in trials: dropped or invalid blocks in its window
    std::vector<int> dirty_;    // indexes into the derivation of the dropped decisions
    // Trials that passed derivesWithout's windows, and those of them refused after all.
    int passedWindows_ = 0;
    int refusedLate_ = 0;
    std::vector<int> invalid_;  // blocks a trial's pass left open
    std::vector<int> everyBlock_;
    struct Saved {
        int clueA = -1;
        int clueB = -1;
        bool black = false;
        Reach reach;
    };
    std::vector<int> window_;  // for windowDerivable
    std::vector<Saved> saved_;
    std::vector<Reach> reachOf_;  // per decided block, what its what-if rests on
    Reach lastReach_;
    std::vector<int> queue1_;
    std::vector<int> queue2_;
    std::size_t head1_ = 0;  // queues are first in, first out
    std::size_t head2_ = 0;
    std::vector<std::uint8_t> queued1_;
    std::vector<std::uint8_t> queued2_;
    bool contradiction_ = false;
    Effort effort_;
    std::vector<std::uint8_t> solution_;  // empty when not known
};

}  // namespace vantorelle::levelgen
