#include "tools/levelgen/Generator.h"

#include <algorithm>
#include <string>

#include "tools/levelgen/DeducerInternal.h"
#include "tools/levelgen/Random.h"
#include "tools/levelgen/Solver.h"

namespace vantorelle::levelgen {
namespace {

// Clue removal in one pass: a clue that cannot go now cannot go later either, because fewer
// clues never allow more deductions.
class Thinner {
public:
    Thinner(const Picture& picture, std::span<const int> clues, std::uint64_t seed)
        : picture_(picture), deducer_(picture.width, picture.height, clues) {
        deducer_.setSolution(picture.bits);
        Random random(seed);
        const int count = deducer_.clueCount();
        order_.resize(count);
        density_.assign(count, 0);
        removable_.assign(count, 1);
        for (int clue = 0; clue < count; ++clue) {
            order_[clue] = random.next();
        }
        for (const int block : picture.mustKeep) {
            removable_[deducer_.clueOf(block)] = 0;
        }
        for (int clue = 0; clue < count; ++clue) {
            forEachNear(clue, [&](int other) { ++density_[other]; });
        }
    }

    // Tries each removable clue once, densest area first, keeping the removals after which
    // deduction up to `rule` still decides every block.
    void pass(int rule) {
        std::vector<std::uint8_t> tried(removable_.size(), 0);
        // Each trial starts from the last accepted deduction (what the clues then in place
        // decide within `rule`), so a removal costs what it can change rather than a whole board.
        deducer_.undo(0);
        int ignored = 0;
        deducer_.deduce(rule, ignored);
        deducer_.saveDerivation(accepted_);
        for (;;) {
            int pick = -1;
            for (int clue = 0; clue < deducer_.clueCount(); ++clue) {
                if (!removable_[clue] || tried[clue] || !deducer_.enabled(clue)) {
                    continue;
                }
                if (pick < 0 || density_[clue] > density_[pick] ||
                    (density_[clue] == density_[pick] && order_[clue] > order_[pick])) {
                    pick = clue;
                }
            }
            if (pick < 0) {
                return;
            }
            tried[pick] = 1;
            deducer_.setEnabled(pick, false);
            if (deducer_.derivesWithout(accepted_, pick, rule)) {
                deducer_.saveDerivation(accepted_);
                removed_.push_back(pick);
                forEachNear(pick, [&](int other) { --density_[other]; });
            } else {
                deducer_.setEnabled(pick, true);
            }
        }
    }

    // Trials keep what-ifs that deduction from nothing may not reach within its step limit, so
    // the clue set is checked that way. Where it gets stuck, the latest removal nearest to the
    // open blocks is undone and deduction goes on from there, until it gets through; then the
    // check from nothing again. Returns the grade of what is kept (0 if even every removal
    // undone falls short).
    int repair(int rule) {
        int found = grade(rule);
        while (found == 0 && !removed_.empty()) {
            do {
                std::size_t back = removed_.size() - 1;
                for (const int margin : {1, 2, 3}) {
                    std::size_t at = removed_.size();
                    while (at > 0 && !nearOpen(removed_[at - 1], margin)) {
                        --at;
                    }
                    if (at > 0) {
                        back = at - 1;
                        break;
                    }
                }
                const int clue = removed_[back];
                removed_.erase(removed_.begin() + static_cast<std::ptrdiff_t>(back));
                deducer_.setEnabled(clue, true);
                int ignored = 0;
                deducer_.deduce(rule, ignored);
            } while (!deducer_.solved() && !removed_.empty());
            found = grade(rule);
        }
        return found;
    }

    // The hardest rule the current clues need, 0 when deduction within `rule` falls short.
    int grade(int rule) {
        deducer_.undo(0);
        int grade = 0;
        const Deducer::Effort before = deducer_.effort();
        const bool consistent = deducer_.deduce(rule, grade);
        effort_.pairSteps = deducer_.effort().pairSteps - before.pairSteps;
        effort_.whatIfSteps = deducer_.effort().whatIfSteps - before.whatIfSteps;
        return consistent && deducer_.solved() ? grade : 0;
    }

    // The work of the last grade(): deduction from nothing finds rules 1 and 2 in the order the
    // solver does, and skips only what-ifs on the picture's own colours, which never decide.
    const Deducer::Effort& effort() const { return effort_; }

    std::vector<int> clues(std::span<const int> full, int& count) const {
        std::vector<int> kept(full.size(), -1);
        count = 0;
        for (int clue = 0; clue < deducer_.clueCount(); ++clue) {
            if (deducer_.enabled(clue)) {
                const int block = deducer_.clueBlock(clue);
                kept[block] = full[block];
                ++count;
            }
        }
        return kept;
    }

private:
    // Whether a block within `margin` rows and columns of the clue is undecided.
    bool nearOpen(int clue, int margin) const {
        const int width = picture_.width;
        const int block = deducer_.clueBlock(clue);
        const int row = block / width;
        const int col = block % width;
        for (int r = std::max(0, row - margin); r <= std::min(picture_.height - 1, row + margin);
             ++r) {
            for (int c = std::max(0, col - margin); c <= std::min(width - 1, col + margin); ++c) {
                if (deducer_.state(r * width + c) == Deducer::kUnknown) {
                    return true;
                }
            }
        }
        return false;
    }

    // Calls `visit` for every clue whose centre is within two rows and columns of `clue`'s.
    template <typename Visit>
    void forEachNear(int clue, Visit visit) const {
        const int width = picture_.width;
        const int block = deducer_.clueBlock(clue);
        const int row = block / width;
        const int col = block % width;
        for (int r = std::max(0, row - 2); r <= std::min(picture_.height - 1, row + 2); ++r) {
            for (int c = std::max(0, col - 2); c <= std::min(width - 1, col + 2); ++c) {
                const int other = deducer_.clueOf(r * width + c);
                if (other >= 0 && other != clue && deducer_.enabled(other)) {
                    visit(other);
                }
            }
        }
    }

    const Picture& picture_;
    Deducer deducer_;
    std::vector<std::uint64_t> order_;  // random tie-break between equally dense clues
    std::vector<int> density_;          // enabled clues near each clue
    std::vector<std::uint8_t> removable_;
    std::vector<int> removed_;  // clues removed, in order
    Deducer::Derivation accepted_;
    Deducer::Effort effort_;
};

std::uint64_t pictureSeed(const Picture& picture, std::uint64_t seed) {
    std::string key = std::to_string(picture.width) + "x" + std::to_string(picture.height) + ":";
    for (const bool bit : picture.bits) {
        key += bit ? '1' : '0';
    }
    return hashBytes(key, hashBytes(std::to_string(seed)));
}

}  // namespace

GenerateResult generateLevel(const Picture& picture, const GenerateOptions& options) {
    GenerateResult result;
    const int maxGrade = std::clamp(options.maxGrade, kGradeSingle, kGradeWhatIf);
    const std::vector<int> full = fullClues(picture.width, picture.height, picture.bits);
    // Deduction that decides every block within the grade shows the picture is the one
    // solution; only a picture it does not get through needs the solver, to tell why. The
    // thinner deduces with the what-if outcomes it keeps, which its first pass meets again.
    const auto checkFull = [&](Thinner& thinner) {
        if (thinner.grade(maxGrade) > 0) {
            return true;
        }
        const SolveResult check = solve(picture.width, picture.height, full);
        result.status = check.status == SolveStatus::kUnique ? GenerateStatus::kTooHard
                                                             : GenerateStatus::kAmbiguous;
        result.grade = check.status == SolveStatus::kUnique ? check.grade : 0;
        return false;
    };

    if (options.whatIf && maxGrade >= kGradeWhatIf) {
        for (int attempt = 0; attempt < kWhatIfTries; ++attempt) {
            Thinner thinner(
                picture, full,
                pictureSeed(picture, options.seed + static_cast<std::uint64_t>(attempt)));
            if (attempt == 0 && !checkFull(thinner)) {
                return result;
            }
            thinner.pass(kGradeWhatIf);
            const int grade = thinner.repair(maxGrade);
            if (attempt == 0 || grade == kGradeWhatIf) {
                result.status = GenerateStatus::kOk;
                result.grade = grade;
                result.clues = thinner.clues(full, result.clueCount);
                result.pairSteps = thinner.effort().pairSteps;
                result.whatIfSteps = thinner.effort().whatIfSteps;
            }
            if (grade == kGradeWhatIf) {
                break;
            }
        }
        return result;
    }

    Thinner thinner(picture, full, pictureSeed(picture, options.seed));
    if (!checkFull(thinner)) {
        return result;
    }
    // Pairwise reasoning is cheap enough to try every clue; what-if reasoning then removes
    // some of what is left.
    thinner.pass(std::min(maxGrade, kGradePair));
    if (maxGrade >= kGradeWhatIf) {
        thinner.pass(kGradeWhatIf);
    }
    result.status = GenerateStatus::kOk;
    result.grade = thinner.repair(maxGrade);
    result.clues = thinner.clues(full, result.clueCount);
    result.pairSteps = thinner.effort().pairSteps;
    result.whatIfSteps = thinner.effort().whatIfSteps;
    return result;
}

}  // namespace vantorelle::levelgen
