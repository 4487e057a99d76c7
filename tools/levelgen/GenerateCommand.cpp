// levelgen generate [--seed N] [--jobs N] [--max-grade G] [--max-whatif-steps N]
//                   [--report FILE] pictures.txt levels.txt

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <optional>

#include "game/puzzle/LevelText.h"
#include "tools/levelgen/CommandSupport.h"
#include "tools/levelgen/Commands.h"
#include "tools/levelgen/Generator.h"
#include "tools/levelgen/StepCap.h"

namespace vantorelle::levelgen {
namespace {

// Reads a text file of pictures, turns each into a level on several threads, and writes the levels
// with an optional tab-separated report. It works in three phases: options and pictures are parsed
// serially into a job list, workers then fill in the job results, and a final serial loop builds
// the output in list order. Exit code 2 means a bad command line and 1 a failed read, write or
// picture. A bad picture does not stop the others.
constexpr const char* kUsage =
    "usage: levelgen generate [--seed N] [--jobs N] [--max-grade G] [--max-whatif-steps N] "
    "[--report FILE] pictures.txt levels.txt\n";

// Rounds of kWhatIfTries seeds each that a what-if level is thinned under at most.
constexpr int kWhatIfRounds = 16;

// Filled in two steps: the parser sets line and picture, then one worker sets result.
struct Job {
    std::size_t line = 0;  // in the pictures file, from 1
    Picture picture;
    GenerateResult result;
};

}  // namespace

int runGenerate(const Arguments& args) {
    GenerateOptions options;
    int jobs = defaultJobs();
    // No cap unless asked: a long what-if chain is a chore, not a puzzle.
    int maxWhatIfSteps = -1;
    std::string reportPath;
    std::vector<std::string> paths;
    for (std::size_t at = 0; at < args.size(); ++at) {
        const std::string& arg = args[at];
        // An option given last has no value, so it falls through to the "--" branch below and ends
        // in the usage text rather than reading past the end.
        const bool hasValue = at + 1 < args.size();
        if (arg == "--seed" && hasValue) {
            // The upper limit is the signed maximum, so the cast to unsigned below cannot change
            // the value.
            const auto value = numberOption(arg, args[++at], 0, INT64_MAX);
            if (!value) {
                return 2;
            }
            options.seed = static_cast<std::uint64_t>(*value);
        } else if (arg == "--jobs" && hasValue) {
            const auto value = numberOption(arg, args[++at], 1, 1024);
            if (!value) {
                return 2;
            }
            jobs = static_cast<int>(*value);
        } else if (arg == "--max-grade" && hasValue) {
            const auto value = numberOption(arg, args[++at], 1, 3);
            if (!value) {
                return 2;
            }
            options.maxGrade = static_cast<int>(*value);
        } else if (arg == "--max-whatif-steps" && hasValue) {
            const auto value = numberOption(arg, args[++at], 0, 1000000);
            if (!value) {
                return 2;
            }
            maxWhatIfSteps = static_cast<int>(*value);
        } else if (arg == "--report" && hasValue) {
            reportPath = args[++at];
        } else if (arg.rfind("--", 0) == 0) {
            std::cerr << kUsage;
            return 2;
        } else {
            paths.push_back(arg);
        }
    }
    if (paths.size() != 2) {
        std::cerr << kUsage;
        return 2;
    }
    const auto lines = readLines(paths[0]);
    if (!lines) {
        return 1;
    }

    int status = 0;
    std::vector<Job> work;
    for (std::size_t at = 0; at < lines->size(); ++at) {
        if (isPictureComment((*lines)[at])) {
            continue;
        }
        std::string error;
        std::optional<Picture> picture = parsePicture((*lines)[at], error);
        if (!picture) {
            reportLine(paths[0], at + 1, error);
            status = 1;
            continue;
        }
        work.push_back({at + 1, std::move(*picture), {}});
    }

    // Workers share the options read-only and each call writes only its own work[at]. The list
    // must not grow or shrink while they run.
    runParallel(
        work.size(), jobs,
        [&](std::size_t at) {
            GenerateOptions own = options;
            const Picture& picture = work[at].picture;
            // A grade set on the picture wins in both directions: a picture with 3 under
            // --max-grade 2 may still need grade 3.
            own.maxGrade = picture.maxGrade > 0 ? picture.maxGrade : options.maxGrade;
            own.whatIf = picture.whatIf;
            // A what-if level is thinned under several rounds of derived seeds and keeps the
            // thinning that asks the most work within the cap; the first try stays if none needs
            // a what-if step (or for any other level).
            int bestEffort = -1;
            const int rounds = picture.whatIf ? kWhatIfRounds : 1;
            for (int round = 0; round < rounds; ++round) {
                GenerateOptions tried = own;
                // generateLevel itself tries up to kWhatIfTries consecutive seeds, so rounds step
                // by that many to avoid overlap. With seed 1, round 0 covers 1 to 8 and round 1
                // covers 9 to 16.
                tried.seed = own.seed + static_cast<std::uint64_t>(round * kWhatIfTries);
                GenerateResult result = generateLevel(picture, tried);
                // The generator's own check of its clues (deduction from nothing) already gives
                // the grade and the work; the cap solves again as it puts clues back.
                if (maxWhatIfSteps >= 0) {
                    // Runs before the effort is computed, so rounds are compared by what the cap
                    // leaves in the result.
                    capWhatIfSteps(picture, result, maxWhatIfSteps, tried.seed);
                }
                // generateLevel fails only on the full clue set, before any removal, so another
                // seed would not help.
                if (result.status != GenerateStatus::kOk) {
                    work[at].result = std::move(result);
                    break;
                }
                const int effort =
                    result.grade == kGradeWhatIf ? result.pairSteps + result.whatIfSteps : -1;
                // Round 0 is stored whatever its effort, and ties keep the earlier round. Efforts
                // of -1, 12, 12 and 30 store rounds 0, 1 and 3.
                if (round == 0 || effort > bestEffort) {
                    bestEffort = std::max(bestEffort, effort);
                    work[at].result = std::move(result);
                }
            }
        },
        "generating");

    std::string levels;
    std::string report = "line\tname\tsize\tclues\tgrade\tpairsteps\twhatifsteps\n";
    // Walking the list in file order keeps the output independent of which worker finished first.
    for (const Job& job : work) {
        const Picture& picture = job.picture;
        switch (job.result.status) {
            case GenerateStatus::kOk:
                levels += puzzle::formatLevel(picture.width, job.result.clues, picture.bits);
                levels += '\n';
                report += std::to_string(job.line) + '\t' + picture.name + '\t' +
                          std::to_string(picture.width) + 'x' + std::to_string(picture.height) +
                          '\t' + std::to_string(job.result.clueCount) + '\t' +
                          std::to_string(job.result.grade) + '\t' +
                          std::to_string(job.result.pairSteps) + '\t' +
                          std::to_string(job.result.whatIfSteps) + '\n';
                break;
            case GenerateStatus::kAmbiguous:
                reportLine(paths[0], job.line,
                           picture.name + ": not the only solution even with every clue shown");
                status = 1;
                break;
            case GenerateStatus::kTooHard:
                // The limit shown repeats the worker's choice between picture and option, so the
                // two must change together.
                reportLine(
                    paths[0], job.line,
                    picture.name + ": needs grade " + std::to_string(job.result.grade) +
                        " even with every clue shown (limit " +
                        std::to_string(picture.maxGrade > 0 ? picture.maxGrade : options.maxGrade) +
                        ")");
                status = 1;
                break;
        }
    }
    // Written even when some pictures failed, holding just the levels that succeeded.
    if (!writeFileAtomically(paths[1], levels)) {
        return 1;
    }
    if (!reportPath.empty() && !writeFileAtomically(reportPath, report)) {
        return 1;
    }
    return status;
}

}  // namespace vantorelle::levelgen
