#include "tools/levelgen/Solver.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "tools/levelgen/DeducerInternal.h"
#include "tools/levelgen/Random.h"
#include "tools/levelgen/Walk.h"

namespace vantorelle::levelgen {
namespace {

// Ways to place r blacks among u open blocks, u <= 9.
int ways(int open, int remaining) {
    static constexpr int kChoose[10][10] = {
        {1},
        {1, 1},
        {1, 2, 1},
        {1, 3, 3, 1},
        {1, 4, 6, 4, 1},
        {1, 5, 10, 10, 5, 1},
        {1, 6, 15, 20, 15, 6, 1},
        {1, 7, 21, 35, 35, 21, 7, 1},
        {1, 8, 28, 56, 70, 56, 28, 8, 1},
        {1, 9, 36, 84, 126, 126, 84, 36, 9, 1},
    };
    return kChoose[open][remaining];
}

// Counts solutions, up to a cap of 2, where deduction stopped.
//
// At every node the open clues are split into groups that share no undecided block; each group
// is counted on its own (the counts multiply), so a contradiction in one group is found without
// walking the other groups' choices. Satisfiability comes first everywhere: a second solution
// is usually shown by two separate choices that can both be completed, far cheaper than
// proving a part has only one way. Every decision is followed by rules 1 and 2.
//
// Before branching, failed-literal probing tries every open block both ways: a side that fails
// forces the other, and the block whose two sides decide the most is the one to branch on.
//
// A depth-first search can stall for a long time below one early wrong choice, so each attempt
// has a budget of propagations and a seeded random tie-break; an attempt that runs out starts
// over, taking turns among three ways to search with budgets doubling per turn. Every attempt
// is a complete search, so the answer never depends on the budget, only the time does.
class Search {
public:
    static constexpr int kAborted = -1;

    explicit Search(Deducer& deducer) : deducer_(deducer), random_(0x5eed) {
        near_.assign(deducer.blockCount(), 0);
        seen_.assign(deducer.clueCount(), 0);
        slot_.assign(deducer.clueCount(), -1);
    }

    // Colours to try first at a branch, per block (empty: at random).
    void setPhase(std::vector<std::uint8_t> phase) { phase_ = std::move(phase); }

    // The number of solutions of `clues`, up to `cap`.
    int countAll(const std::vector<int>& clues, int cap) {
        for (int attempt = 0;; ++attempt) {
            startAttempt(attempt);
            const int found = count(clues, cap);
            if (found != kAborted) {
                return found;
            }
        }
    }

    // Decides every block as one solution and leaves the decisions in place; false when there
    // is none.
    bool settleAll(const std::vector<int>& clues) {
        const std::size_t before = deducer_.mark();
        for (int attempt = 0;; ++attempt) {
            startAttempt(attempt);
            const int settled = settle(clues);
            if (settled != kAborted) {
                return settled == 1;
            }
            deducer_.undo(before);
        }
    }

private:
    // Budgets count propagations. Attempts take turns among three ways to search, since each
    // has boards where it stalls and another does not; each way's budget doubles per turn.
    // Look-ahead probing gets four times the budget: boards with several far apart solutions
    // take it several thousand propagations, and cut off sooner it left them to the other ways,
    // where they stalled for ten times as long.
    static constexpr long long kFirstBudget = 4000;
    static constexpr long long kLookAheadShare = 4;
    static constexpr int kWays = 3;

    void startAttempt(int attempt) {
        probeAll_ = true;
        branchMark_ = deducer_.mark();
        budget_ = (attempt % kWays == 0 ? kLookAheadShare : 1) * kFirstBudget
                  << std::min(attempt / kWays, 40);
        // Probing with look-ahead branching, probing with the most constrained clue, or plain
        // branching on the most constrained clue (cheap nodes: best where propagation does it).
        probing_ = attempt % kWays != 2;
        lookAhead_ = attempt % kWays == 0;
    }

    bool spend() { return --budget_ >= 0; }

    int count(const std::vector<int>& clues, int cap) {
        std::vector<std::vector<int>> groups = split(clues);
        if (groups.empty()) {
            return 1;
        }
        if (groups.size() == 1) {
            return countGroup(groups.front(), cap);
        }
        std::stable_sort(groups.begin(), groups.end(),
                         [](const auto& a, const auto& b) { return a.size() < b.size(); });
        for (const std::vector<int>& group : groups) {
            const int found = countGroup(group, 1);
            if (found <= 0) {
                return found;
            }
        }
        if (cap == 1) {
            return 1;
        }
        // Larger groups are likelier to leave a choice open.
        for (auto group = groups.rbegin(); group != groups.rend(); ++group) {
            const int found = countGroup(*group, 2);
            if (found != 1) {
                return found;
            }
        }
        return 1;
    }

    int countGroup(const std::vector<int>& clues, int cap) {
        const std::size_t before = deducer_.mark();
        const Probe probed = probe(clues);
        if (probed != Probe::kNothing) {
            const int found = probed == Probe::kAborted         ? kAborted
                              : probed == Probe::kContradiction ? 0
                                                                : count(clues, cap);
            deducer_.undo(before);
            return found;
        }
        bool blackFirst = false;
        const int block = choose(clues, blackFirst);
        if (block < 0) {
            return 1;
        }
        const bool order[2] = {blackFirst, !blackFirst};
        bool completes[2] = {false, false};
        for (int side = 0; side < 2; ++side) {
            const int found = countBranch(clues, block, order[side], 1);
            if (found == kAborted) {
                return kAborted;
            }
            completes[side] = found > 0;
            if (completes[side] && cap == 1) {
                return 1;
            }
        }
        if (completes[0] && completes[1]) {
            return 2;
        }
        if (!completes[0] && !completes[1]) {
            return 0;
        }
        return countBranch(clues, block, completes[0] ? order[0] : order[1], cap);
    }

    int countBranch(const std::vector<int>& clues, int block, bool black, int cap) {
        if (!spend()) {
            return kAborted;
        }
        const std::size_t before = deducer_.mark();
        const std::size_t outer = branchMark_;
        branchMark_ = before;
        const int found =
            deducer_.assign(block, black) && deducer_.propagate() ? count(clues, cap) : 0;
        branchMark_ = outer;
        deducer_.undo(before);
        return found;
    }

    // 1 when every group was settled (decisions kept), 0 when one has no solution.
    int settle(const std::vector<int>& clues) {
        for (const std::vector<int>& group : split(clues)) {
            const int settled = settleGroup(group);
            if (settled != 1) {
                return settled;
            }
        }
        return 1;
    }

    int settleGroup(const std::vector<int>& clues) {
        const std::size_t start = deducer_.mark();
        const Probe probed = probe(clues);
        if (probed != Probe::kNothing) {
            const int settled = probed == Probe::kAborted         ? kAborted
                                : probed == Probe::kContradiction ? 0
                                                                  : settle(clues);
            if (settled != 1) {
                deducer_.undo(start);
            }
            return settled;
        }
        bool blackFirst = false;
        const int block = choose(clues, blackFirst);
        if (block < 0) {
            return 1;
        }
        for (const bool black : {blackFirst, !blackFirst}) {
            if (!spend()) {
                return kAborted;
            }
            const std::size_t before = deducer_.mark();
            const std::size_t outer = branchMark_;
            branchMark_ = before;
            const int settled =
                deducer_.assign(block, black) && deducer_.propagate() ? settle(clues) : 0;
            branchMark_ = outer;
            if (settled != 0) {
                return settled;
            }
            deducer_.undo(before);
        }
        return 0;
    }

    enum class Probe { kNothing, kForced, kContradiction, kAborted };

    // Failed-literal probing: every open block is tried both ways with rules 1 and 2; a side
    // that fails forces the other. Costly per node, but it spares the search the long walks
    // below a wrong early choice that plain branching takes on large boards.
    Probe probe(const std::vector<int>& clues) {
        if (!probing_) {
            return Probe::kNothing;
        }
        // Only blocks near what changed since the last branch can have a new failing side.
        ++stamp_;
        const int width = deducer_.width();
        for (std::size_t at = probeAll_ ? 0 : branchMark_; at < deducer_.mark(); ++at) {
            const int block = deducer_.trailAt(at);
            const int row = block / width;
            const int col = block % width;
            for (int r = std::max(0, row - kReach);
                 r <= std::min(deducer_.height() - 1, row + kReach); ++r) {
                for (int c = std::max(0, col - kReach); c <= std::min(width - 1, col + kReach);
                     ++c) {
                    near_[r * width + c] = stamp_;
                }
            }
        }
        const bool all = probeAll_;
        probeAll_ = false;
        probeBlocks_.clear();
        for (const int clue : clues) {
            if (deducer_.active(clue)) {
                deducer_.blocksOf(clue, deducer_.unknownMask(clue), scratch_);
                for (const int block : scratch_) {
                    if (all || near_[block] == stamp_) {
                        probeBlocks_.push_back(block);
                    }
                }
            }
        }
        Probe result = Probe::kNothing;
        probeChoice_ = -1;
        long long bestScore = -1;
        for (const int block : probeBlocks_) {
            if (deducer_.state(block) != Deducer::kUnknown) {
                continue;  // decided by an earlier probe, or listed twice
            }
            long long reach[2] = {0, 0};
            for (const bool black : {true, false}) {
                if (!spend()) {
                    return Probe::kAborted;
                }
                const std::size_t before = deducer_.mark();
                const bool holds = deducer_.assign(block, black) && deducer_.propagate();
                reach[black ? 1 : 0] = static_cast<long long>(deducer_.mark() - before);
                deducer_.undo(before);
                if (holds && !black) {
                    // Both sides hold: branch where both decide the most (look-ahead).
                    const long long score = reach[0] * reach[1] * 64 + reach[0] + reach[1];
                    if (score > bestScore) {
                        bestScore = score;
                        probeChoice_ = block;
                    }
                }
                if (!holds) {
                    result = Probe::kForced;
                    if (!deducer_.assign(block, !black) || !deducer_.propagate()) {
                        return Probe::kContradiction;
                    }
                    break;
                }
            }
        }
        return result;
    }

    // The open clues of `clues` in groups that share no undecided block, each in the order of
    // `clues`. Groups are found by walking links from clue to clue; the walk marks clues with
    // stamps, so no per-node reset is needed.
    std::vector<std::vector<int>> split(const std::vector<int>& clues) {
        stamp_ += 2;
        const std::uint64_t open = stamp_;
        for (const int clue : clues) {
            if (deducer_.active(clue)) {
                seen_[clue] = open;
            }
        }
        int count = 0;
        for (const int clue : clues) {
            if (seen_[clue] != open) {
                continue;
            }
            // A clue sharing an undecided block with an open clue is open too, and in `clues`.
            seen_[clue] = open + 1;
            slot_[clue] = count;
            walk_.assign(1, clue);
            while (!walk_.empty()) {
                const int at = walk_.back();
                walk_.pop_back();
                deducer_.forEachLinked(at, [&](int other) {
                    if (seen_[other] == open) {
                        seen_[other] = open + 1;
                        slot_[other] = count;
                        walk_.push_back(other);
                    }
                });
            }
            ++count;
        }
        std::vector<std::vector<int>> groups(count);
        if (count == 1) {
            groups.front().reserve(clues.size());
        }
        for (const int clue : clues) {
            if (seen_[clue] == open + 1) {
                groups[slot_[clue]].push_back(clue);
            }
        }
        return groups;
    }

    // The look-ahead's choice after a probe (the block both of whose trials decided the most),
    // else the heuristic one.
    int choose(const std::vector<int>& clues, bool& blackFirst) {
        if (probing_ && lookAhead_ && probeChoice_ >= 0) {
            blackFirst = firstColour(probeChoice_);
            return probeChoice_;
        }
        return branchBlock(clues, blackFirst);
    }

    // The block to branch on, -1 when no clue is open: of the most constrained open clue's
    // blocks (ties broken at random), the one touching the most open clues.
    int branchBlock(const std::vector<int>& clues, bool& blackFirst) {
        const int block = constrainedBlock(clues);
        blackFirst = block >= 0 && firstColour(block);
        return block;
    }

    // The colour to try first: the walk's where one ran (its colours meet almost every clue),
    // else at random.
    bool firstColour(int block) {
        const bool coin = random_.below(2) == 1;
        return phase_.empty() ? coin : phase_[block] != 0;
    }

    int constrainedBlock(const std::vector<int>& clues) {
        int best = -1;
        int bestWays = 0;
        int bestOpen = 0;
        std::uint64_t bestKey = 0;
        for (const int clue : clues) {
            if (!deducer_.active(clue)) {
                continue;
            }
            const int open = deducer_.openCount(clue);
            const int count = ways(open, deducer_.remaining(clue));
            if (best >= 0 && (count > bestWays || (count == bestWays && open > bestOpen))) {
                continue;
            }
            const std::uint64_t key = random_.next();
            if (best < 0 || count < bestWays || open < bestOpen || key < bestKey) {
                best = clue;
                bestWays = count;
                bestOpen = open;
                bestKey = key;
            }
        }
        if (best < 0) {
            return -1;
        }
        deducer_.blocksOf(best, deducer_.unknownMask(best), scratch_);
        int block = scratch_.front();
        int links = -1;
        for (const int candidate : scratch_) {
            int count = 0;
            for (const int clue : deducer_.coveringClues(candidate)) {
                count += deducer_.active(clue) ? 1 : 0;
            }
            if (count > links) {
                links = count;
                block = candidate;
            }
        }
        return block;
    }

    Deducer& deducer_;
    Random random_;
    std::vector<std::uint8_t> phase_;
    long long budget_ = 0;
    bool probing_ = true;
    bool lookAhead_ = true;
    int probeChoice_ = -1;             // set by probe() when it forced nothing
    static constexpr int kReach = 3;   // rows and columns around a change that probing revisits
    bool probeAll_ = true;             // the first probe of an attempt tries every block
    std::size_t branchMark_ = 0;       // the trail when the current branch was taken
    std::vector<std::uint64_t> near_;  // stamp_ where a block is near a change
    std::uint64_t stamp_ = 0;          // 64 bits: a wrapped stamp would match stale marks
    std::vector<std::uint64_t>
        seen_;               // per clue: stamp_ while open in a split, stamp_ + 1 once walked
    std::vector<int> slot_;  // per clue: its group in the last split
    std::vector<int> walk_;
    std::vector<int> scratch_;
    std::vector<int> probeBlocks_;
};

// Two undecided blocks covered by exactly the same clues can trade colours without any clue
// noticing. Given one solution, such a pair of unlike blocks proves a second one at once,
// which spares the search a long proof on boards with many solutions.
bool hasSwap(const Deducer& deducer, const std::vector<int>& blocks) {
    const int width = deducer.width();
    for (const int a : blocks) {
        const std::span<const int> clues = deducer.coveringClues(a);
        const int row = a / width;
        const int col = a % width;
        for (int r = row; r <= std::min(deducer.height() - 1, row + 2); ++r) {
            for (int c = std::max(0, col - 2); c <= std::min(width - 1, col + 2); ++c) {
                const int b = r * width + c;
                if (b <= a || deducer.state(b) == Deducer::kUnknown ||
                    deducer.state(a) == deducer.state(b)) {
                    continue;
                }
                const std::span<const int> other = deducer.coveringClues(b);
                if (std::equal(clues.begin(), clues.end(), other.begin(), other.end()) &&
                    std::binary_search(blocks.begin(), blocks.end(), b)) {
                    return true;
                }
            }
        }
    }
    return false;
}

// A block no clue covers is free, but the clues may still have no solution at all.
bool hasFreeBlock(const Deducer& deducer) {
    for (int block = 0; block < deducer.blockCount(); ++block) {
        if (deducer.state(block) == Deducer::kUnknown && deducer.coveringClues(block).empty()) {
            return true;
        }
    }
    return false;
}

std::vector<int> openClues(const Deducer& deducer) {
    std::vector<int> open;
    for (int clue = 0; clue < deducer.clueCount(); ++clue) {
        if (deducer.active(clue)) {
            open.push_back(clue);
        }
    }
    return open;
}

// Walk budgets in flips per undecided block that matters: boards with many solutions take a
// few; a board with one or none takes the whole budget, a small share of its search.
constexpr long long kWalkFlips = 50;
constexpr long long kSecondWalkFlips = 4;
constexpr int kSecondWalks = 64;
// A repair is tried where a walk left at most this many clues off their count, with the blocks
// within these many rows and columns of them searched again.
constexpr int kRepairClues = 24;
constexpr int kRepairReach[] = {3, 6, 12};

std::vector<std::uint8_t> randomStart(const Deducer& deducer, Random& random) {
    std::vector<std::uint8_t> start(deducer.blockCount());
    for (std::uint8_t& colour : start) {
        colour = static_cast<std::uint8_t>(random.below(2));
    }
    return start;
}

// Where a walk stopped short, most of its colours are right: the blocks near the clues it left
// off their count are searched again, completely, with the rest held at the walk's colours, in
// widening squares. True with `colours` a solution when one is found; the deducer is left as
// it was.
bool repair(Deducer& deducer, std::vector<std::uint8_t>& colours) {
    const int width = deducer.width();
    const int height = deducer.height();
    std::vector<int> off;
    std::vector<int> window;
    for (int clue = 0; clue < deducer.clueCount(); ++clue) {
        if (!deducer.active(clue)) {
            continue;
        }
        deducer.blocksOf(clue, deducer.unknownMask(clue), window);
        int blacks = 0;
        for (const int block : window) {
            blacks += colours[block];
        }
        if (blacks != deducer.remaining(clue)) {
            off.push_back(deducer.clueBlock(clue));
        }
    }
    if (off.empty() || static_cast<int>(off.size()) > kRepairClues) {
        return false;
    }
    std::vector<std::uint8_t> near(deducer.blockCount());
    for (const int reach : kRepairReach) {
        std::fill(near.begin(), near.end(), 0);
        for (const int centre : off) {
            const int row = centre / width;
            const int col = centre % width;
            for (int r = std::max(0, row - reach); r <= std::min(height - 1, row + reach); ++r) {
                for (int c = std::max(0, col - reach); c <= std::min(width - 1, col + reach); ++c) {
                    near[r * width + c] = 1;
                }
            }
        }
        const std::size_t before = deducer.mark();
        bool holds = true;
        for (int block = 0; block < deducer.blockCount() && holds; ++block) {
            if (!near[block] && deducer.state(block) == Deducer::kUnknown) {
                holds = deducer.assign(block, colours[block] != 0);
            }
        }
        Search search(deducer);
        if (holds && deducer.propagate() && search.settleAll(openClues(deducer))) {
            for (int block = 0; block < deducer.blockCount(); ++block) {
                if (deducer.state(block) != Deducer::kUnknown) {
                    colours[block] = deducer.state(block) == 1 ? 1 : 0;
                }
            }
            deducer.undo(before);
            return true;
        }
        deducer.undo(before);
    }
    return false;
}

// A walk from random colours, then its repair; `colours` keeps the walk's end when both failed.
bool walkFinds(Deducer& deducer, Walk& walk, Random& random, std::vector<std::uint8_t>& colours) {
    return walk.find(randomStart(deducer, random), -1, false,
                     kWalkFlips * static_cast<long long>(walk.blocks().size()) + 1000, random,
                     colours) ||
           repair(deducer, colours);
}

// One solution by a walk (and its repair), left in `first`, then another one that differs in
// a block: walks from the first with that block held at the other colour, for a few blocks
// taken at random. The number of solutions found, 0 to 2.
int walkFindsTwo(Deducer& deducer, Random& random, std::vector<std::uint8_t>& first) {
    Walk walk(deducer);
    if (walk.blocks().empty() || !walkFinds(deducer, walk, random, first)) {
        return 0;
    }
    std::vector<std::uint8_t> second;
    for (int attempt = 0; attempt < kSecondWalks; ++attempt) {
        const int block =
            walk.blocks()[random.below(static_cast<std::uint32_t>(walk.blocks().size()))];
        if (walk.find(first, block, first[block] == 0,
                      kSecondWalkFlips * static_cast<long long>(walk.blocks().size()) + 100, random,
                      second)) {
            return 2;
        }
    }
    return 1;
}

// Two solutions by short walks alone (no repair, no search): true only when both were found.
// On boards up to 20x20 this shows most boards with several solutions at a few percent of the
// what-if scan's cost; larger ones need longer walks than would pay on the boards they fail.
constexpr int kQuickWalkArea = 400;
constexpr long long kQuickWalkFlips = 2;
constexpr int kQuickSecondWalks = 8;

bool walkFindsTwoQuickly(Deducer& deducer, Random& random) {
    Walk walk(deducer);
    const long long blocks = static_cast<long long>(walk.blocks().size());
    std::vector<std::uint8_t> first;
    if (blocks == 0 || !walk.find(randomStart(deducer, random), -1, false,
                                  kQuickWalkFlips * blocks + 100, random, first)) {
        return false;
    }
    std::vector<std::uint8_t> second;
    for (int attempt = 0; attempt < kQuickSecondWalks; ++attempt) {
        const int block =
            walk.blocks()[random.below(static_cast<std::uint32_t>(walk.blocks().size()))];
        if (walk.find(first, block, first[block] == 0, kSecondWalkFlips * blocks + 100, random,
                      second)) {
            return true;
        }
    }
    return false;
}

}  // namespace

SolveResult solve(int width, int height, std::span<const int> clues) {
    SolveResult result;
    if (width < 1 || height < 1 || clues.size() != static_cast<std::size_t>(width) * height) {
        return result;
    }
    Deducer deducer(width, height, clues);
    int grade = 0;
    // Rules 1 and 2 first: a board they leave open with a block no clue covers has several
    // solutions or none, and the what-if scan, which only grades a unique one, would be wasted.
    if (!deducer.deduce(kGradePair, grade)) {
        result.status = SolveStatus::kNone;
        return result;
    }
    Random random(0x5eed);
    std::vector<std::uint8_t> phase;
    if (!deducer.solved() && hasFreeBlock(deducer)) {
        // A free block takes either colour in any solution: several, unless there is none.
        Walk walk(deducer);
        if (walkFinds(deducer, walk, random, phase)) {
            result.status = SolveStatus::kMultiple;
            return result;
        }
        Search search(deducer);
        search.setPhase(std::move(phase));
        result.status = search.countAll(openClues(deducer), 1) > 0 ? SolveStatus::kMultiple
                                                                   : SolveStatus::kNone;
        return result;
    }
    // The what-if scan only grades a unique board: a short walk first shows most boards with
    // several solutions for what they are, for a small share of the scan's time.
    if (!deducer.solved() && deducer.blockCount() <= kQuickWalkArea) {
        // Its own random stream, so that what follows runs as before where it fails.
        Random early(0xea51);
        if (walkFindsTwoQuickly(deducer, early)) {
            result.status = SolveStatus::kMultiple;
            return result;
        }
    }
    // The what-if scan goes on from the fixpoint of rules 1 and 2, as it would from nothing.
    if (!deducer.deduce(kGradeWhatIf, grade)) {
        result.status = SolveStatus::kNone;
        return result;
    }
    result.pairSteps = deducer.effort().pairSteps;
    result.whatIfSteps = deducer.effort().whatIfSteps;
    std::vector<bool> solution(clues.size());
    if (deducer.solved()) {
        for (int block = 0; block < deducer.blockCount(); ++block) {
            solution[block] = deducer.state(block) == 1;
        }
    } else {
        const int walked = walkFindsTwo(deducer, random, phase);
        if (walked == 2) {
            result.status = SolveStatus::kMultiple;
            return result;
        }
        const std::vector<int> open = openClues(deducer);
        std::vector<int> undecided;
        for (int block = 0; block < deducer.blockCount(); ++block) {
            if (deducer.state(block) == Deducer::kUnknown) {
                undecided.push_back(block);
            }
        }
        const std::size_t before = deducer.mark();
        Search search(deducer);
        if (walked == 1) {
            // The walk's solution, put in place for the swap test.
            for (const int block : undecided) {
                deducer.assign(block, phase[block] != 0);
            }
        } else {
            search.setPhase(std::move(phase));
            if (!search.settleAll(open)) {
                result.status = SolveStatus::kNone;
                return result;
            }
        }
        if (hasSwap(deducer, undecided)) {
            result.status = SolveStatus::kMultiple;
            return result;
        }
        deducer.undo(before);
        const int count = search.countAll(open, 2);
        if (count == 0) {
            result.status = SolveStatus::kNone;
            return result;
        }
        if (count > 1) {
            result.status = SolveStatus::kMultiple;
            return result;
        }
        // The count undid its decisions; find the one solution again and keep it.
        search.settleAll(open);
        for (int block = 0; block < deducer.blockCount(); ++block) {
            solution[block] = deducer.state(block) == 1;
        }
        grade = kGradeSearch;
    }
    result.status = SolveStatus::kUnique;
    result.solution = std::move(solution);
    result.grade = grade;
    return result;
}

SolveResult solve(const puzzle::Level& level) {
    return solve(level.width, level.height, level.clues);
}

}  // namespace vantorelle::levelgen
