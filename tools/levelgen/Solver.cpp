#include "tools/levelgen/Solver.h"

#include <cstdint>

#include "tools/levelgen/DeducerInternal.h"
#include "tools/levelgen/Random.h"
#include "tools/levelgen/SolverSearch.h"
#include "tools/levelgen/Walk.h"

namespace vantorelle::levelgen {
namespace {

// A block no clue covers is free, but the clues may still have no solution at all.
bool hasFreeBlock(const Deducer& deducer) {
    for (int block = 0; block < deducer.blockCount(); ++block) {
        if (deducer.state(block) == Deducer::kUnknown && deducer.coveringClues(block).empty()) {
            return true;
        }
    }
    return false;
}

// A short walk from random colours, in flips per block that matters. Boards with many solutions
// often end on one; where it stops short, its colours still meet most clues, and the search
// that starts from them meets far fewer conflicts than from colours of no meaning. It pays
// where deduction left most of the board open; where it left less, as on boards just short of
// a unique solution, the search alone is quicker.
constexpr long long kWalkFlips = 2;
constexpr long long kWalkBaseFlips = 100;
constexpr int kWalkOpenPercent = 50;

// Whether the walk found a solution; `colours` gets where it ended either way (empty when it
// did not run).
bool shortWalk(const Deducer& deducer, std::vector<std::uint8_t>& colours) {
    const int open = deducer.blockCount() - deducer.decidedCount();
    if (static_cast<long long>(open) * 100 <
        static_cast<long long>(kWalkOpenPercent) * deducer.blockCount()) {
        return false;
    }
    Walk walk(deducer);
    if (walk.blocks().empty()) {
        return false;
    }
    Random random(0x5eed);
    std::vector<std::uint8_t> start(deducer.blockCount());
    for (std::uint8_t& colour : start) {
        colour = static_cast<std::uint8_t>(random.below(2));
    }
    const long long flips =
        kWalkFlips * static_cast<long long>(walk.blocks().size()) + kWalkBaseFlips;
    return walk.find(start, -1, false, flips, random, colours);
}

}  // namespace

SolveResult solve(int width, int height, std::span<const int> clues) {
    SolveResult result;
    if (width < 1 || height < 1 || clues.size() != static_cast<std::size_t>(width) * height) {
        return result;
    }
    Deducer deducer(width, height, clues);
    int grade = 0;
    if (!deducer.deduce(kGradePair, grade)) {
        result.status = SolveStatus::kNone;
        return result;
    }
    // Where rules 1 and 2 stop short, the search settles the count first: the what-if scan only
    // grades a unique board, and on one with several solutions or none it would be wasted.
    std::vector<std::uint8_t> searched;
    if (!deducer.solved()) {
        // A free block takes either colour in any solution: one solution shows several.
        const bool free = hasFreeBlock(deducer);
        std::vector<std::uint8_t> colours;
        if (shortWalk(deducer, colours) && free) {
            result.status = SolveStatus::kMultiple;
            return result;
        }
        SolverSearch search(deducer);
        if (!colours.empty()) {
            search.setPhase(colours);
        }
        if (!search.findSolution()) {
            result.status = SolveStatus::kNone;
            return result;
        }
        if (free) {
            result.status = SolveStatus::kMultiple;
            return result;
        }
        searched.assign(clues.size(), 0);
        for (int block = 0; block < deducer.blockCount(); ++block) {
            if (deducer.state(block) == Deducer::kUnknown) {
                searched[block] = search.black(block) ? 1 : 0;
            }
        }
        search.excludeLast();
        if (search.findSolution()) {
            result.status = SolveStatus::kMultiple;
            return result;
        }
    }
    // Unique: the what-if scan goes on from the fixpoint of rules 1 and 2, as it would from
    // nothing, for the grade; what it leaves open was guessed, and the search's solution fills it.
    if (!deducer.deduce(kGradeWhatIf, grade)) {
        result.status = SolveStatus::kNone;  // the rules are sound: not with a solution found
        return result;
    }
    result.pairSteps = deducer.effort().pairSteps;
    result.whatIfSteps = deducer.effort().whatIfSteps;
    std::vector<bool> solution(clues.size());
    for (int block = 0; block < deducer.blockCount(); ++block) {
        solution[block] = deducer.state(block) == Deducer::kUnknown ? searched[block] != 0
                                                                    : deducer.state(block) == 1;
    }
    result.status = SolveStatus::kUnique;
    result.solution = std::move(solution);
    result.grade = deducer.solved() ? grade : kGradeSearch;
    return result;
}

SolveResult solve(const puzzle::Level& level) {
    return solve(level.width, level.height, level.clues);
}

}  // namespace vantorelle::levelgen
