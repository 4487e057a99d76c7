#pragma once

// Internal to levelgen_core: a complete search for the blocks deduction left undecided, as a
// conflict-driven one. Each open clue is a counter over its undecided blocks ("exactly this many
// black"): a clue at its count turns its other blocks white, one that needs all its open blocks
// turns them black, and one past either bound is a conflict whose blocks explain it. Every
// conflict is traced back until a single block of the last decision explains it, and learned as
// a clause, so the search never walks into the same dead end twice; decisions follow the blocks
// of the latest conflicts, and colours are kept across backtracks and restarts (phase saving).
//
// Finding a second solution is the same search with the first one ruled out by a clause, which
// keeps every lesson of the first run: most boards with several solutions show it within a few
// conflicts, and a unique one is proved without a second round of guessing.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/levelgen/DeducerInternal.h"

namespace vantorelle::levelgen {

struct SearchLimits {
    // Restarts after this many times the Luby sequence's term in conflicts. The boards'
    // conflicts are local, so a search seldom stalls below an early choice; restarting more
    // often (every 32 to 256 conflicts) cost more than it saved on every kind of board.
    long long restartUnit = 1000;
    // At a restart, half the learned clauses (the longest) are dropped once there are more
    // than the larger of these.
    std::size_t learnedFloor = 4000;
    std::size_t learnedPerBlock = 4;
};

class SolverSearch {
public:
    // Takes the undecided blocks that an open clue covers and the open clues of `deducer` as they
    // are now; the deducer is not changed.
    explicit SolverSearch(const Deducer& deducer, SearchLimits limits = {});

    // Looks for colours of those blocks meeting every open clue, unlike every solution ruled out
    // so far; false when there is none.
    bool findSolution();

    // Rules out the last solution found (findSolution() gave true before).
    void excludeLast();

    // The last solution's colour of a block it decided (false for any other block).
    bool black(int block) const { return slotOf_[block] >= 0 && model_[slotOf_[block]] != 0; }

    // Colours to try first, per block (1 = black), for blocks without a colour of their own yet.
    void setPhase(const std::vector<std::uint8_t>& colours);

private:
    using Lit = int;  // 2 * variable + 1 for black, + 0 for white
    static constexpr int kNoReason = -1;
    static Lit lit(int variable, bool black) { return 2 * variable + (black ? 1 : 0); }
    static int variableOf(Lit literal) { return literal >> 1; }

    struct Counter {
        int first = 0;  // its variables in counterVariables_
        int size = 0;
        int target = 0;
        int blacks = 0;
        int whites = 0;
    };
    struct Clause {
        int first = 0;  // its literals in clauseLits_
        int size = 0;
    };

    bool isTrue(Lit literal) const { return value_[variableOf(literal)] == (literal & 1); }
    bool isFalse(Lit literal) const {
        const int value = value_[variableOf(literal)];
        return value >= 0 && value != (literal & 1);
    }
    int level() const { return static_cast<int>(levelStart_.size()); }

    void assign(Lit literal, int reason);
    void backtrack(int toLevel);
    // Rules to a fixpoint; false on a conflict, with its literals (all false) in conflict_.
    bool propagate();
    bool checkCounter(int counter);
    bool visitWatches(Lit falsified);
    // The false literals that forced `variable`, by the counter or clause that did.
    void explain(int variable, std::vector<Lit>& out) const;
    // Learns a clause from conflict_; returns the level to go back to.
    int analyse(std::vector<Lit>& learned);
    void addClause(const std::vector<Lit>& literals);
    void reduceLearned();
    int decide();  // an unassigned variable, -1 when all are assigned

    // Decisions take the unassigned variable last moved to the front of a queue: a conflict
    // moves the variables it ran through there, so the search stays with the blocks of recent
    // conflicts (a move is constant time, where a heap by activity costs a logarithm per
    // decision, most of the search's time on boards with few conflicts).
    void enqueueNewest(int variable);
    void bump(int variable);  // to the front of the queue

    SearchLimits limits_;
    std::vector<int> slotOf_;  // per block: its variable, -1 when not one
    int variables_ = 0;
    std::vector<Counter> counters_;
    std::vector<int> counterVariables_;
    std::vector<int> variableCounterStart_;  // per variable: its counters in variableCounters_
    std::vector<int> variableCounters_;

    std::vector<Clause> clauses_;
    std::vector<Lit> clauseLits_;
    std::vector<std::vector<int>> watches_;  // per literal: clauses watching it
    std::vector<std::uint8_t> excluding_;    // per clause: a solution ruled out, never dropped
    std::size_t excludingCount_ = 0;

    std::vector<std::int8_t> value_;  // per variable: -1, 0 white, 1 black
    std::vector<int> levelOf_;
    std::vector<int> reason_;    // per variable: kNoReason, counter c as -(c + 2), or clause index
    std::vector<int> position_;  // per variable: its place on the trail
    std::vector<std::uint8_t> phase_;
    std::vector<Lit> trail_;
    std::vector<int> levelStart_;
    std::size_t head_ = 0;
    bool unsatisfiable_ = false;

    std::vector<int> older_;  // per variable: the next older in the queue, -1 at the end
    std::vector<int> newer_;
    std::vector<long long> stamp_;  // per variable: when it was last queued
    long long stamps_ = 0;
    int newest_ = -1;
    int search_ = -1;  // no variable newer than this one is unassigned

    std::vector<std::uint8_t> model_;
    std::vector<Lit> conflict_;
    std::vector<std::uint8_t> seen_;
    std::vector<Lit> reasonScratch_;
    std::vector<int> bumped_;  // the variables a conflict ran through
};

}  // namespace vantorelle::levelgen
