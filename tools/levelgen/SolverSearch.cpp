/*
 * Turns the undecided blocks into variables and the open clues into counters, then alternates
 * forced moves with decisions until all variables have a colour or a conflict remains that no
 * decision can undo. findSolution() drives the loop: propagate() runs counters and clauses over
 * trail_, a conflict goes through analyse() into a learned clause, and backtrack() returns to the
 * level where that clause forces a colour. The trail, the counter tallies and the decision queue
 * change together in assign() and backtrack(). A full colouring is copied to model_, which black()
 * and excludeLast() read, so they need a successful findSolution() first. Clauses, phases and
 * level 0 assignments stay between calls, so a second search builds on the first.
 */
#include "tools/levelgen/SolverSearch.h"

#include <algorithm>
#include <numeric>

namespace vantorelle::levelgen {
namespace {

// Term of the Luby sequence counted from 0: 1, 1, 2, 1, 1, 2, 4 and so on. The first loop finds
// the smallest block of 2^k - 1 terms that holds the index; the second steps into the half-size
// copies until the index is the last of its block. Index 5 starts in the block of 7, becomes index
// 2 in a block of 3, and gives 2.
long long luby(long long index) {
    long long size = 1;
    long long sequence = 0;
    while (size < index + 1) {
        ++sequence;
        size = 2 * size + 1;
    }
    while (size - 1 != index) {
        size = (size - 1) >> 1;
        --sequence;
        index %= size;
    }
    return 1ll << sequence;
}

}  // namespace

SolverSearch::SolverSearch(const Deducer& deducer, SearchLimits limits) : limits_(limits) {
    // Blocks without a variable keep -1, and black() answers false for them.
    slotOf_.assign(deducer.blockCount(), -1);
    std::vector<int> blocks;
    for (int block = 0; block < deducer.blockCount(); ++block) {
        if (deducer.state(block) != Deducer::kUnknown) {
            continue;
        }
        const auto covering = deducer.coveringClues(block);
        if (std::any_of(covering.begin(), covering.end(),
                        [&](int clue) { return deducer.active(clue); })) {
            slotOf_[block] = variables_++;
        }
    }
    std::vector<int> counts(variables_, 0);
    for (int clue = 0; clue < deducer.clueCount(); ++clue) {
        if (!deducer.active(clue)) {
            continue;
        }
        deducer.blocksOf(clue, deducer.unknownMask(clue), blocks);
        Counter counter;
        counter.first = static_cast<int>(counterVariables_.size());
        counter.size = static_cast<int>(blocks.size());
        counter.target = deducer.remaining(clue);
        for (const int block : blocks) {
            // The slot is at least 0 here: an undecided block of an active clue was given a
            // variable above.
            counterVariables_.push_back(slotOf_[block]);
            ++counts[slotOf_[block]];
        }
        counters_.push_back(counter);
    }
    // Inverts counters to variables into one flat array. Two variables with 2 and 1 counters give
    // starts 0, 2, 3, so the counters of variable v lie from start[v] up to start[v + 1].
    variableCounterStart_.assign(variables_ + 1, 0);
    std::partial_sum(counts.begin(), counts.end(), variableCounterStart_.begin() + 1);
    variableCounters_.resize(variableCounterStart_.back());
    // Next free place per variable; a copy, because the starts themselves must stay as they are.
    std::vector<int> fill(variableCounterStart_.begin(), variableCounterStart_.end() - 1);
    for (int counter = 0; counter < static_cast<int>(counters_.size()); ++counter) {
        const Counter& at = counters_[counter];
        for (int slot = at.first; slot < at.first + at.size; ++slot) {
            variableCounters_[fill[counterVariables_[slot]]++] = counter;
        }
    }

    watches_.resize(2 * static_cast<std::size_t>(variables_));
    value_.assign(variables_, -1);
    levelOf_.assign(variables_, 0);
    reason_.assign(variables_, kNoReason);
    position_.assign(variables_, 0);
    phase_.assign(variables_, 0);
    seen_.assign(variables_, 0);
    // The queue starts in reverse block order, so that the first decisions sweep the board in
    // row-major order: each next to the last, where the counters are tightest.
    older_.assign(variables_, -1);
    newer_.assign(variables_, -1);
    stamp_.assign(variables_, 0);
    for (int variable = variables_ - 1; variable >= 0; --variable) {
        enqueueNewest(variable);
    }
    search_ = newest_;
    // Counters that force something from the start (none at a fixpoint of rule 1, but the
    // search must not rest on that).
    for (int counter = 0; counter < static_cast<int>(counters_.size()) && !unsatisfiable_;
         ++counter) {
        // Colours forced here land on the trail at level 0 with head_ still 0, so the first
        // propagate() follows them up.
        unsatisfiable_ = !checkCounter(counter);
    }
}

// `colours` is indexed by block, not by variable, and needs an entry for each block that has one.
// It steers which colour a decision tries first, not which solutions exist; backtrack() later
// overwrites it with the colours it undoes.
void SolverSearch::setPhase(const std::vector<std::uint8_t>& colours) {
    for (int block = 0; block < static_cast<int>(slotOf_.size()); ++block) {
        if (slotOf_[block] >= 0) {
            phase_[slotOf_[block]] = colours[block];
        }
    }
}

// The variable must be unassigned. Counter tallies change at once, before propagate() reaches the
// literal, so checkCounter() sees everything on the trail; backtrack() must undo exactly these
// increments.
void SolverSearch::assign(Lit literal, int reason) {
    const int variable = variableOf(literal);
    const bool black = (literal & 1) != 0;
    value_[variable] = black ? 1 : 0;
    levelOf_[variable] = level();
    reason_[variable] = reason;
    position_[variable] = static_cast<int>(trail_.size());
    trail_.push_back(literal);
    for (int at = variableCounterStart_[variable]; at < variableCounterStart_[variable + 1]; ++at) {
        Counter& counter = counters_[variableCounters_[at]];
        ++(black ? counter.blacks : counter.whites);
    }
}

void SolverSearch::backtrack(int toLevel) {
    // Returning early leaves head_ alone, so level 0 colours still waiting for propagation are not
    // skipped.
    if (level() <= toLevel) {
        return;
    }
    const std::size_t keep = levelStart_[toLevel];
    for (std::size_t at = trail_.size(); at-- > keep;) {
        const int variable = variableOf(trail_[at]);
        const bool black = value_[variable] == 1;
        for (int slot = variableCounterStart_[variable]; slot < variableCounterStart_[variable + 1];
             ++slot) {
            Counter& counter = counters_[variableCounters_[slot]];
            --(black ? counter.blacks : counter.whites);
        }
        // Remembered as the colour to try first when this variable is next decided.
        phase_[variable] = black ? 1 : 0;
        value_[variable] = -1;
        reason_[variable] = kNoReason;
        // Keeps the rule decide() rests on: a freed variable newer than search_ becomes the new
        // starting point.
        if (stamp_[variable] > stamp_[search_]) {
            search_ = variable;
        }
    }
    trail_.resize(keep);
    levelStart_.resize(toLevel);
    // What is kept was fully propagated before the next level's decision was made, so nothing is
    // left to visit.
    head_ = trail_.size();
}

// Applies one clue. With 5 blocks and a target of 2, two blacks turn the rest white and three
// whites turn the rest black; a third black or a fourth white is a conflict.
bool SolverSearch::checkCounter(int index) {
    const Counter& counter = counters_[index];
    const int* variables = counterVariables_.data() + counter.first;
    if (counter.blacks > counter.target || counter.size - counter.whites < counter.target) {
        // Too many blacks, or too few blocks left for the count: the decided ones explain it.
        const bool overfull = counter.blacks > counter.target;
        conflict_.clear();
        for (int at = 0; at < counter.size; ++at) {
            const int value = value_[variables[at]];
            if (value == (overfull ? 1 : 0)) {
                // The literal opposite to the present colour, so it is false now: three blacks
                // against a target of 2 read as "one of these three is white".
                conflict_.push_back(lit(variables[at], !overfull));
            }
        }
        return false;
    }
    // Within both bounds and with nothing open, the count is met exactly.
    if (counter.blacks + counter.whites == counter.size) {
        return true;
    }
    // Settled before the loop, since assign() changes this counter's tallies while the loop runs.
    const bool full = counter.blacks == counter.target;
    if (!full && counter.size - counter.whites != counter.target) {
        return true;
    }
    for (int at = 0; at < counter.size; ++at) {
        if (value_[variables[at]] < 0) {
            // The offset of 2 keeps counters clear of kNoReason (-1) and of clause indices:
            // counter 0 is stored as -2, and explain() turns it back.
            assign(lit(variables[at], !full), -(index + 2));
        }
    }
    return true;
}

// Visits the clauses watching a literal that has just become false. The watched literals are the
// first two of a clause; the list is compacted in place, `kept` marking the end of what stays.
bool SolverSearch::visitWatches(Lit falsified) {
    std::vector<int>& list = watches_[falsified];
    std::size_t kept = 0;
    for (std::size_t at = 0; at < list.size(); ++at) {
        const int index = list[at];
        const Clause& clause = clauses_[index];
        Lit* lits = clauseLits_.data() + clause.first;
        // Puts the false literal second, so lits[0] is the other watch and the one to be forced if
        // no replacement is found.
        if (lits[0] == falsified) {
            std::swap(lits[0], lits[1]);
        }
        if (isTrue(lits[0])) {
            list[kept++] = index;
            continue;
        }
        bool moved = false;
        for (int other = 2; other < clause.size; ++other) {
            if (!isFalse(lits[other])) {
                std::swap(lits[1], lits[other]);
                // The new watch is not false, so this is a different list from the one being
                // walked and `list` stays valid.
                watches_[lits[1]].push_back(index);
                moved = true;
                break;
            }
        }
        if (moved) {
            continue;
        }
        list[kept++] = index;
        if (isFalse(lits[0])) {
            conflict_.assign(lits, lits + clause.size);
            // The clauses not visited yet must keep their watch, or they would go unnoticed from
            // here on.
            for (++at; at < list.size(); ++at) {
                list[kept++] = list[at];
            }
            list.resize(kept);
            return false;
        }
        assign(lits[0], index);
    }
    list.resize(kept);
    return true;
}

bool SolverSearch::propagate() {
    while (head_ < trail_.size()) {
        // head_ parts the trail into literals already followed up and those waiting; assignments
        // made below extend the trail and are picked up by this same loop.
        const Lit literal = trail_[head_++];
        const int variable = variableOf(literal);
        for (int at = variableCounterStart_[variable]; at < variableCounterStart_[variable + 1];
             ++at) {
            if (!checkCounter(variableCounters_[at])) {
                return false;
            }
        }
        // Flipping the low bit gives the opposite colour, the literal this assignment made false.
        if (!visitWatches(literal ^ 1)) {
            return false;
        }
    }
    return true;
}

// Valid for a variable that was forced: a decision has kNoReason and nothing to explain it.
// analyse() stops before it would ask for one.
void SolverSearch::explain(int variable, std::vector<Lit>& out) const {
    out.clear();
    const int reason = reason_[variable];
    if (reason >= 0) {
        const Clause& clause = clauses_[reason];
        for (int at = clause.first; at < clause.first + clause.size; ++at) {
            if (variableOf(clauseLits_[at]) != variable) {
                out.push_back(clauseLits_[at]);
            }
        }
        return;
    }
    // A counter made it white when its blacks reached the count (those blacks explain it), or
    // black when its whites left no room (those whites do); only what was decided before it.
    const Counter& counter = counters_[-reason - 2];
    const int cause = value_[variable] == 0 ? 1 : 0;
    for (int at = counter.first; at < counter.first + counter.size; ++at) {
        const int other = counterVariables_[at];
        if (value_[other] == cause && position_[other] < position_[variable]) {
            out.push_back(lit(other, cause == 0));
        }
    }
}

// Starts from the conflict and replaces literals of the current level by their reasons, latest on
// the trail first, until one is left; its opposite becomes learned[0]. Needs a level above 0, and
// leaves seen_ all zero for the next conflict.
int SolverSearch::analyse(std::vector<Lit>& learned) {
    learned.assign(1, 0);
    bumped_.clear();
    int pending = 0;
    std::size_t at = trail_.size();
    Lit literal = 0;
    reasonScratch_ = conflict_;
    for (;;) {
        for (const Lit other : reasonScratch_) {
            const int variable = variableOf(other);
            // A level 0 colour holds for good, so it adds nothing to the clause.
            if (seen_[variable] || levelOf_[variable] == 0) {
                continue;
            }
            seen_[variable] = 1;
            bumped_.push_back(variable);
            if (levelOf_[variable] >= level()) {
                ++pending;
            } else {
                learned.push_back(other);
            }
        }
        // Going backwards meets a variable before those that forced it, so each is replaced once.
        do {
            --at;
        } while (!seen_[variableOf(trail_[at])]);
        literal = trail_[at];
        seen_[variableOf(literal)] = 0;
        if (--pending == 0) {
            break;
        }
        explain(variableOf(literal), reasonScratch_);
    }
    learned[0] = literal ^ 1;
    // To the front in their old order, so the queue keeps what it knew of them.
    std::sort(bumped_.begin(), bumped_.end(), [&](int a, int b) { return stamp_[a] < stamp_[b]; });
    for (const int variable : bumped_) {
        bump(variable);
    }
    // The highest level among the other literals is where the clause first forces learned[0]. That
    // literal moves to second place to be watched, as it is the first of them to be freed by a
    // later backtrack. A single literal gives level 0.
    int back = 0;
    for (std::size_t other = 1; other < learned.size(); ++other) {
        seen_[variableOf(learned[other])] = 0;
        if (levelOf_[variableOf(learned[other])] > back) {
            back = levelOf_[variableOf(learned[other])];
            std::swap(learned[1], learned[other]);
        }
    }
    return back;
}

// Needs at least two literals, the first two being the ones to watch. The caller must append to
// excluding_ as well, which runs parallel to clauses_.
void SolverSearch::addClause(const std::vector<Lit>& literals) {
    const int index = static_cast<int>(clauses_.size());
    clauses_.push_back({static_cast<int>(clauseLits_.size()), static_cast<int>(literals.size())});
    clauseLits_.insert(clauseLits_.end(), literals.begin(), literals.end());
    watches_[literals[0]].push_back(index);
    watches_[literals[1]].push_back(index);
}

void SolverSearch::reduceLearned() {
    // At level 0 only: no clause is the reason of anything a conflict can trace back to.
    const std::size_t learnedCount = clauses_.size() - excludingCount_;
    if (learnedCount < std::max(limits_.learnedFloor,
                                limits_.learnedPerBlock * static_cast<std::size_t>(variables_))) {
        return;
    }
    std::vector<int> order;
    for (int index = 0; index < static_cast<int>(clauses_.size()); ++index) {
        if (!excluding_[index]) {
            order.push_back(index);
        }
    }
    // Short clauses cut the most; of equal length, the newest are kept.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return clauses_[a].size < clauses_[b].size ||
               (clauses_[a].size == clauses_[b].size && a > b);
    });
    std::vector<std::uint8_t> keep(clauses_.size(), 0);
    for (std::size_t at = 0; at < order.size() / 2; ++at) {
        keep[order[at]] = 1;
    }
    for (int index = 0; index < static_cast<int>(clauses_.size()); ++index) {
        // Learned clauses follow from the rest and can be found again; a dropped exclusion would
        // let an earlier solution come back as a new one.
        keep[index] = keep[index] || excluding_[index];
    }
    std::vector<Clause> clauses;
    std::vector<Lit> lits;
    std::vector<std::uint8_t> excluding;
    for (int index = 0; index < static_cast<int>(clauses_.size()); ++index) {
        if (keep[index]) {
            const Clause& clause = clauses_[index];
            clauses.push_back({static_cast<int>(lits.size()), clause.size});
            lits.insert(lits.end(), clauseLits_.begin() + clause.first,
                        clauseLits_.begin() + clause.first + clause.size);
            excluding.push_back(excluding_[index]);
        }
    }
    clauses_ = std::move(clauses);
    clauseLits_ = std::move(lits);
    excluding_ = std::move(excluding);
    for (std::vector<int>& list : watches_) {
        list.clear();
    }
    // Literals were copied in order, so the first two are still the watched pair.
    for (int index = 0; index < static_cast<int>(clauses_.size()); ++index) {
        watches_[clauseLits_[clauses_[index].first]].push_back(index);
        watches_[clauseLits_[clauses_[index].first + 1]].push_back(index);
    }
    // Clause indices have shifted, so old reasons would point at the wrong clauses.
    for (const Lit literal : trail_) {
        reason_[variableOf(literal)] = kNoReason;
    }
}

// The variable must not be linked in the queue. Stamps grow from oldest to newest, so comparing
// two stamps tells which variable stands nearer the front.
void SolverSearch::enqueueNewest(int variable) {
    older_[variable] = newest_;
    newer_[variable] = -1;
    if (newest_ >= 0) {
        newer_[newest_] = variable;
    }
    newest_ = variable;
    stamp_[variable] = ++stamps_;
}

void SolverSearch::bump(int variable) {
    if (variable == newest_) {
        return;
    }
    // Unlinked and queued as the newest; decisions start from it when it is unassigned.
    if (older_[variable] >= 0) {
        newer_[older_[variable]] = newer_[variable];
    }
    // Not being the newest, the variable has a newer neighbour, so this index is valid.
    older_[newer_[variable]] = older_[variable];
    enqueueNewest(variable);
    if (value_[variable] < 0) {
        search_ = variable;
    }
}

int SolverSearch::decide() {
    // Nothing newer than search_ is unassigned.
    for (int variable = search_; variable >= 0; variable = older_[variable]) {
        if (value_[variable] < 0) {
            // Remembered so that the next decision does not walk over the assigned ones again.
            search_ = variable;
            return variable;
        }
    }
    return -1;
}

bool SolverSearch::findSolution() {
    if (unsatisfiable_) {
        return false;
    }
    // Frees the previous solution's decisions, whose colours stay behind as phases.
    backtrack(0);
    std::vector<Lit> learned;
    long long restarts = 0;
    long long untilRestart = limits_.restartUnit * luby(restarts);
    for (;;) {
        if (!propagate()) {
            // Without a decision to take back, the conflict is final, for later calls too.
            if (level() == 0) {
                unsatisfiable_ = true;
                return false;
            }
            const int back = analyse(learned);
            backtrack(back);
            if (learned.size() == 1) {
                // After going back, the other literals of the learned clause are still false, so
                // learned[0] is forced; one on its own is a level 0 fact and needs no reason.
                assign(learned[0], kNoReason);
            } else {
                addClause(learned);
                excluding_.push_back(0);
                assign(learned[0], static_cast<int>(clauses_.size()) - 1);
            }
            if (--untilRestart <= 0) {
                // reduceLearned() needs level 0. A colour just forced at a higher level is undone
                // here, but one learned alone stays.
                backtrack(0);
                reduceLearned();
                untilRestart = limits_.restartUnit * luby(++restarts);
            }
            continue;
        }
        const int variable = decide();
        if (variable < 0) {
            // With all variables coloured and propagation finished, each counter has its exact
            // count.
            model_.assign(value_.begin(), value_.end());
            return true;
        }
        // The level opens before the assignment, so the decision belongs to it and is undone with
        // it.
        levelStart_.push_back(static_cast<int>(trail_.size()));
        assign(lit(variable, phase_[variable] != 0), kNoReason);
    }
}

void SolverSearch::excludeLast() {
    backtrack(0);
    std::vector<Lit> clause;
    for (int variable = 0; variable < variables_; ++variable) {
        // The colour the solution did not use: the clause asks for at least one block to differ.
        const Lit other = lit(variable, model_[variable] == 0);
        if (!isFalse(other)) {
            clause.push_back(other);  // fixed at level 0 it can only be as in the solution
        }
    }
    if (clause.empty()) {
        // All variables are fixed at level 0, so no other solution can exist; the next
        // findSolution() returns false at once.
        unsatisfiable_ = true;
    } else if (clause.size() == 1) {
        // One free variable is left, so it takes its other colour for good; the next
        // findSolution() propagates it.
        assign(clause.front(), kNoReason);
    } else {
        addClause(clause);
        excluding_.push_back(1);
        ++excludingCount_;
    }
}

}  // namespace vantorelle::levelgen
