/*
 * Checks the shipped level list against the solver. The test reads the levels and their picture
 * lines into memory, then two threads take level indices from a shared atomic counter and solve
 * them. Each failure is stored as text in that level's own slot, and the slots become expectations
 * only after both threads have been joined.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "game/puzzle/Level.h"
#include "tools/levelgen/Solver.h"

namespace vantorelle::levelgen {
namespace {

// Every shipped level must be valid, have its solution as the only one, and need no guessing;
// none is a chore of more than 40 what-if steps, and the picture line of a generated level says
// `whatif` exactly when the level needs a what-if step.
TEST(ShippedLevelsTest, EveryLevelIsUniqueByDeduction) {
    const char* source = std::getenv("VANTORELLE_SOURCE_DIR");
    if (source == nullptr) {
        GTEST_SKIP() << "VANTORELLE_SOURCE_DIR not set";
    }
    std::ifstream in(std::string(source) + "/assets/levels/levels.txt");
    if (!in) {
        GTEST_SKIP() << "assets/levels/levels.txt not present yet";
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    ASSERT_FALSE(lines.empty());
    std::vector<std::string> pictures;  // level 3 first
    {
        std::ifstream file(std::string(source) + "/assets/levels/pictures.txt");
        for (std::string line; std::getline(file, line);) {
            if (!line.empty() && line[0] != '#') {
                pictures.push_back(line);
            }
        }
    }
    // The first two levels have no picture line, so lines[2] pairs with pictures[0]. This equality
    // also keeps the at - 2 index below in range.
    ASSERT_EQ(pictures.size() + 2, lines.size());
    constexpr int kMaxWhatIfSteps = 40;

    // One slot per level, sized before the threads start, so the workers write to different
    // strings and need no lock; an empty slot means the level passed.
    std::vector<std::string> problems(lines.size());
    std::atomic<std::size_t> next{0};
    auto check = [&] {
        // The atomic post-increment gives each index to one worker only, so a slow level does not
        // hold up the other thread.
        for (std::size_t at = next++; at < lines.size(); at = next++) {
            const auto level = puzzle::parseLevel(lines[at]);
            if (!level || level->blockCount() == 0) {
                problems[at] = "not a valid level text";
                continue;
            }
            const SolveResult result = solve(*level);
            if (result.status != SolveStatus::kUnique) {
                problems[at] = "not unique";
            } else if (result.solution != level->solution) {
                problems[at] = "its solution list is not the clues' solution";
            } else if (result.grade > kGradeWhatIf) {
                problems[at] = "needs guessing";
            } else if (result.whatIfSteps > kMaxWhatIfSteps) {
                // A level with exactly 40 steps passes; 41 is reported.
                problems[at] = "needs " + std::to_string(result.whatIfSteps) + " what-if steps";
            } else if (at >= 2 &&
                       pictures[at - 2].ends_with(" whatif") != (result.grade == kGradeWhatIf)) {
                problems[at] =
                    "its whatif tag says otherwise than its grade " + std::to_string(result.grade);
            }
        }
    };
    std::vector<std::thread> workers;
    for (int worker = 0; worker < 2; ++worker) {
        workers.emplace_back(check);
    }
    // Joining first makes every slot's final text visible to the loop below.
    for (std::thread& worker : workers) {
        worker.join();
    }
    for (std::size_t at = 0; at < lines.size(); ++at) {
        EXPECT_TRUE(problems[at].empty()) << "level " << at + 1 << ": " << problems[at];
    }
}

}  // namespace
}  // namespace vantorelle::levelgen
