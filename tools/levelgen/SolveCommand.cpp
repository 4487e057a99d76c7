// levelgen solve [--jobs N] [FILE]: one verdict line per level text line.

#include <cstdint>
#include <iostream>

#include "game/puzzle/Level.h"
#include "tools/levelgen/CommandSupport.h"
#include "tools/levelgen/Commands.h"
#include "tools/levelgen/Solver.h"

namespace vantorelle::levelgen {

// Solves the lines in parallel, stores the verdicts by index and prints them afterwards in input
// order. "multiple" and "none" are ordinary answers and leave the exit status at 0; malformed
// lines or failed output give 1, and bad arguments give 2.
int runSolve(const Arguments& args) {
    std::string path = "-";
    int jobs = defaultJobs();
    // `path` starts out non-empty, so a separate flag is needed to notice a second file name and
    // reject it.
    bool pathGiven = false;
    for (std::size_t at = 0; at < args.size(); ++at) {
        if (args[at] == "--jobs" && at + 1 < args.size()) {
            const auto value = numberOption("--jobs", args[++at], 1, 1024);
            if (!value) {
                return 2;
            }
            jobs = static_cast<int>(*value);
        } else if (!pathGiven && (args[at] == "-" || args[at].rfind("--", 0) != 0)) {
            path = args[at];
            pathGiven = true;
        } else {
            std::cerr << "usage: levelgen solve [--jobs N] [FILE]\n";
            return 2;
        }
    }
    const auto lines = readLines(path);
    if (!lines) {
        return 1;
    }
    std::vector<std::string> verdicts(lines->size());
    // Bytes rather than std::vector<bool>, which packs flags into shared words: jobs writing
    // neighbouring flags at the same time would then race.
    std::vector<std::uint8_t> malformed(lines->size(), 0);
    runParallel(
        lines->size(), jobs,
        [&](std::size_t at) {
            const auto level = puzzle::parseLevel((*lines)[at], puzzle::SolutionList::kOptional);
            const SolveResult result = level ? solve(*level) : SolveResult{};
            switch (result.status) {
                case SolveStatus::kUnique: {
                    std::string bits;
                    bits.reserve(result.solution.size());
                    // Writes the solution in block order with '1' for black, so black, white,
                    // white, black becomes "1001".
                    for (const bool black : result.solution) {
                        bits += black ? '1' : '0';
                    }
                    verdicts[at] = "unique " + bits + " grade=" + std::to_string(result.grade);
                    break;
                }
                case SolveStatus::kMultiple:
                    verdicts[at] = "multiple";
                    break;
                case SolveStatus::kNone:
                    verdicts[at] = "none";
                    break;
                // The line still gets a verdict, which keeps output lines matched to input lines;
                // the flag defers the error message to the ordered loop below.
                case SolveStatus::kInvalid:
                    verdicts[at] = "invalid";
                    malformed[at] = 1;
                    break;
            }
        },
        "solving");
    int status = 0;
    for (std::size_t at = 0; at < verdicts.size(); ++at) {
        if (malformed[at]) {
            reportLine(path, at + 1, "not a level text with at least one block");
            status = 1;
        }
        std::cout << verdicts[at] << "\n";
    }
    // Flushing first pushes buffered text out, so a write failure such as a full disk shows in the
    // stream state tested next.
    std::cout.flush();
    return std::cout ? status : 1;
}

}  // namespace vantorelle::levelgen
