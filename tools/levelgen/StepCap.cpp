#include "tools/levelgen/StepCap.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace vantorelle::levelgen {

namespace {

std::uint64_t mix(std::uint64_t x) {
    // splitmix64's finaliser: a fixed, well-spread order of the blocks for one seed.
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

}  // namespace

SolveResult capWhatIfSteps(const Picture& picture, GenerateResult& result, int maxWhatIfSteps,
                           std::uint64_t seed) {
    if (result.status != GenerateStatus::kOk) {
        return solve(picture.width, picture.height, result.clues);
    }
    // The generator has deduced its clues from nothing: the picture is the one solution, and
    // the work is what solving counts.
    SolveResult solved;
    solved.status = SolveStatus::kUnique;
    solved.solution = picture.bits;
    solved.grade = result.grade;
    solved.pairSteps = result.pairSteps;
    solved.whatIfSteps = result.whatIfSteps;
    if (solved.whatIfSteps <= maxWhatIfSteps) {
        return solved;
    }
    const std::vector<int> full = fullClues(picture.width, picture.height, picture.bits);
    std::vector<std::pair<std::uint64_t, int>> removed;
    for (int b = 0; b < static_cast<int>(result.clues.size()); ++b) {
        if (result.clues[static_cast<std::size_t>(b)] < 0) {
            removed.emplace_back(mix(seed ^ (static_cast<std::uint64_t>(b) << 20)), b);
        }
    }
    std::sort(removed.begin(), removed.end());
    // Small batches keep most of the thinning; a batch that leaves no what-if step at all is
    // taken back and added clue by clue, so a what-if level stays one where it can.
    const std::size_t batch = std::max<std::size_t>(1, removed.size() / 64);
    for (std::size_t at = 0; at < removed.size() && solved.whatIfSteps > maxWhatIfSteps;) {
        const std::vector<int> before = result.clues;
        const int countBefore = result.clueCount;
        const std::size_t start = at;
        for (const std::size_t end = std::min(removed.size(), at + batch); at < end; ++at) {
            const auto block = static_cast<std::size_t>(removed[at].second);
            result.clues[block] = full[block];
            ++result.clueCount;
        }
        SolveResult next = solve(picture.width, picture.height, result.clues);
        if (next.whatIfSteps == 0 && maxWhatIfSteps > 0 && at - start > 1) {
            result.clues = before;
            result.clueCount = countBefore;
            // The whole batch gets within the cap, so this stops inside it at the latest.
            at = start;
            do {
                const auto block = static_cast<std::size_t>(removed[at++].second);
                result.clues[block] = full[block];
                ++result.clueCount;
                next = solve(picture.width, picture.height, result.clues);
            } while (next.whatIfSteps > maxWhatIfSteps);
        }
        solved = next;
    }
    result.grade = solved.grade;
    result.pairSteps = solved.pairSteps;
    result.whatIfSteps = solved.whatIfSteps;
    return solved;
}

}  // namespace vantorelle::levelgen
