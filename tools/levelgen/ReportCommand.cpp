// levelgen report [--jobs N] [--band N] [--plot PNG] levels.txt: the difficulty curve.

#include <iostream>

#include "game/puzzle/Level.h"
#include "tools/levelgen/CommandSupport.h"
#include "tools/levelgen/Commands.h"
#include "tools/levelgen/Curve.h"
#include "tools/levelgen/Solver.h"

namespace vantorelle::levelgen {

// Solves every level in parallel, groups the results into bands and prints the table, with a plot
// on request. Returns 2 for bad arguments, 1 when reading the levels or writing the plot fails,
// and 0 otherwise.
int runReport(const Arguments& args) {
    constexpr const char* kUsage =
        "usage: levelgen report [--jobs N] [--band N] [--plot PNG] levels.txt\n";
    int jobs = defaultJobs();
    int band = 38;
    std::string plot;
    std::string path;
    for (std::size_t at = 0; at < args.size(); ++at) {
        // An option given as the last word has no value; it then matches no branch, as the path
        // branch refuses words starting with "--", and ends in the usage message.
        const bool hasValue = at + 1 < args.size();
        if (args[at] == "--jobs" && hasValue) {
            const auto value = numberOption("--jobs", args[++at], 1, 1024);
            if (!value) {
                return 2;
            }
            jobs = static_cast<int>(*value);
        } else if (args[at] == "--band" && hasValue) {
            const auto value = numberOption("--band", args[++at], 1, 100000);
            if (!value) {
                return 2;
            }
            band = static_cast<int>(*value);
        } else if (args[at] == "--plot" && hasValue) {
            plot = args[++at];
        } else if (path.empty() && args[at].rfind("--", 0) != 0) {
            path = args[at];
        } else {
            std::cerr << kUsage;
            return 2;
        }
    }
    if (path.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    const auto lines = readLines(path);
    if (!lines) {
        return 1;
    }
    // Sized up front so that each job writes only its own element, which keeps file order whatever
    // order the jobs finish in.
    std::vector<LevelDifficulty> levels(lines->size());
    runParallel(
        lines->size(), jobs,
        [&](std::size_t at) {
            const auto level = puzzle::parseLevel((*lines)[at], puzzle::SolutionList::kOptional);
            const SolveResult result = level ? solve(*level) : SolveResult{};
            // The number is set even when the level has no unique solution, so such a line keeps
            // its place in the curve with its difficulty fields at their defaults. Index 0 becomes
            // level 1.
            levels[at].level = static_cast<int>(at + 1);
            if (result.status == SolveStatus::kUnique) {
                levels[at].grade = result.grade;
                levels[at].pairSteps = result.pairSteps;
                levels[at].whatIfSteps = result.whatIfSteps;
            }
        },
        "grading");
    const std::vector<CurveBand> bands = curveBands(levels, band);
    std::cout << formatCurveTable(bands);
    // The table is already printed by now, so a failed plot costs the exit status but not the
    // table.
    if (!plot.empty()) {
        std::string error;
        if (!writeCurvePlot(bands, plot, error)) {
            std::cerr << "levelgen: " << error << "\n";
            return 1;
        }
    }
    return 0;
}

}  // namespace vantorelle::levelgen
