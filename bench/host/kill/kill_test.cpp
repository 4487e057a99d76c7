// kill_test: the desktop executable, offscreen, plays a session (open the current level, solve
// it, Next, a few moves in the next level, quit) and is killed with SIGKILL at a random moment,
// many times over on the same data folder. After each kill the folder is checked as the next
// run finds it: every plist parses, every info file matches its token, no pass confirmed before
// the run is lost, a save header that exists reads. A series starts again from a fresh folder
// after kSeriesLevels levels. Prints the outcome of every kill and the totals; exit status 1
// when any check failed.
//
//   kill_test [--runs N] [--seed S]     (defaults: 100 runs, seed from the clock)

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "game/puzzle/SaveText.h"
#include "tests/host/e2e/SessionRun.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using vantorelle::e2e::Child;

// Levels 1 to 6 are passed before a series starts: they hold the course and presolved boards.
constexpr int kFirstPlayed = 6;
constexpr int kSeriesLevels = 8;
constexpr int kMovesInNext = 6;
constexpr std::chrono::seconds kRunLimit{120};

struct Options {
    int runs = 100;
    unsigned seed = static_cast<unsigned>(Clock::now().time_since_epoch().count());
};

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if ((argument == "--runs" || argument == "--seed") && i + 1 < argc) {
            const long value = std::strtol(argv[++i], nullptr, 10);
            if (argument == "--runs") {
                options.runs = static_cast<int>(value);
            } else {
                options.seed = static_cast<unsigned>(value);
            }
        } else {
            std::fprintf(stderr, "usage: kill_test [--runs N] [--seed S]\n");
            return false;
        }
    }
    return options.runs > 0;
}

class Tester {
public:
    Tester(fs::path work, unsigned seed) : work_(std::move(work)), random_(seed) {}

    // One session on `data` with the passes it has; killed after `killAfter` unless zero.
    // Returns the problem found, or "".
    std::string session(const fs::path& data, std::chrono::milliseconds killAfter, int* passesAfter,
                        double* seconds) {
        std::string error;
        const auto before = vantorelle::e2e::readProgress(data, kFirstPlayed, &error);
        if (!before) {
            return "cannot read the progress: " + error;
        }
        const int passed = static_cast<int>(before->passed.size());
        const auto script = vantorelle::e2e::solveScript(VANTORELLE_RES_DIR, VANTORELLE_LEVELS_FILE,
                                                         passed, kMovesInNext, &error);
        if (!script) {
            return "no script: " + error;
        }
        const fs::path run = work_ / "run";
        fs::create_directories(run / "shots");
        std::ofstream(run / "script.txt") << *script;
        const auto start = Clock::now();
        Child child(vantorelle::e2e::sessionArguments(VANTORELLE_DESKTOP_EXE, VANTORELLE_RES_DIR,
                                                      data, run / "script.txt", run / "shots"),
                    run);
        if (!child.started()) {
            return "the program did not start";
        }
        int code = 0;
        if (killAfter.count() > 0) {
            std::this_thread::sleep_for(killAfter);
            child.signal(SIGKILL);
            code = child.wait(kRunLimit);
        } else {
            code = child.wait(kRunLimit);
            if (code != 0) {
                return "the run ended with " + std::to_string(code) + ": " + child.err();
            }
        }
        (void)code;
        *seconds = std::chrono::duration<double>(Clock::now() - start).count();

        if (std::string problem = vantorelle::e2e::verifyStore(data); !problem.empty()) {
            return problem;
        }
        const auto after = vantorelle::e2e::readProgress(data, passed, &error);
        if (!after) {
            return "cannot read the progress: " + error;
        }
        if (after->passed.size() < before->passed.size()) {
            return "passes lost: " + std::to_string(before->passed.size()) + " before, " +
                   std::to_string(after->passed.size()) + " after";
        }
        for (std::size_t i = 0; i < before->passed.size(); ++i) {
            if (after->passed[i] > before->passed[i]) {
                return "the time of level " + std::to_string(i + 1) + " got worse";
            }
        }
        const auto next = vantorelle::e2e::readProgress(data, passed + 1, &error);
        for (const std::string* header : {&after->saveHeader, next ? &next->saveHeader : nullptr}) {
            if (header && !header->empty() &&
                !vantorelle::puzzle::parseSaveHeader(*header, std::atoi(header->c_str()))) {
                return "a save header does not read: " + *header;
            }
        }
        *passesAfter = static_cast<int>(after->passed.size());
        return {};
    }

    fs::path freshSeries() {
        const fs::path data = work_ / ("series-" + std::to_string(++series_));
        std::string error;
        if (!vantorelle::e2e::seedPasses(data, kFirstPlayed, 30, &error)) {
            std::fprintf(stderr, "kill_test: %s\n", error.c_str());
            std::exit(1);
        }
        return data;
    }

    std::mt19937& random() { return random_; }

private:
    fs::path work_;
    std::mt19937 random_;
    int series_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        return 2;
    }
    std::string pattern = (fs::temp_directory_path() / "vantorelle-kill-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path work = pattern;
    Tester tester(work, options.seed);
    std::printf("kill_test: %d runs, seed %u, in %s\n", options.runs, options.seed, work.c_str());

    // A whole session first, to learn how long one takes.
    fs::path data = tester.freshSeries();
    int passes = 0;
    double full = 0;
    if (std::string problem = tester.session(data, {}, &passes, &full); !problem.empty()) {
        std::printf("the session without a kill fails: %s\n", problem.c_str());
        return 1;
    }
    std::printf("a whole session takes %.2f s and passes level %d\n", full, kFirstPlayed + 1);

    std::uniform_real_distribution<double> moment(0.0, full * 1.05);
    int failures = 0;
    int gained = 0;
    std::vector<double> killedAt;
    const auto start = Clock::now();
    for (int run = 1; run <= options.runs; ++run) {
        if (passes >= kFirstPlayed + kSeriesLevels) {
            data = tester.freshSeries();
            passes = kFirstPlayed;
        }
        const double at = moment(tester.random());
        killedAt.push_back(at);
        int after = passes;
        double seconds = 0;
        const std::string problem = tester.session(
            data, std::chrono::milliseconds(std::max<long>(1, static_cast<long>(at * 1000))),
            &after, &seconds);
        if (!problem.empty()) {
            ++failures;
            std::printf("run %3d: killed at %.2f s: FAILED: %s\n", run, at, problem.c_str());
            data = tester.freshSeries();
            passes = kFirstPlayed;
            continue;
        }
        gained += after - passes;
        std::printf("run %3d: killed at %.2f s: ok, %d passes%s\n", run, at, after,
                    after > passes ? " (the level was passed before the kill)" : "");
        std::fflush(stdout);
        passes = after;
    }
    const double total = std::chrono::duration<double>(Clock::now() - start).count();
    std::sort(killedAt.begin(), killedAt.end());
    std::printf(
        "kill_test: %d runs killed with SIGKILL, %d failed checks; %d levels passed before a "
        "kill and kept; kill moments from %.2f to %.2f s (median %.2f s) of a %.2f s session; "
        "%.0f s in all\n",
        options.runs, failures, gained, killedAt.front(), killedAt.back(),
        killedAt[killedAt.size() / 2], full, total);
    std::error_code ignored;
    if (failures == 0) {
        fs::remove_all(work, ignored);
    }
    return failures == 0 ? 0 : 1;
}
