// kill_test: the desktop executable, offscreen, plays a session (open the current level, solve
// it from the board its save left, Next, the first moves of the next level, quit) and is killed
// with SIGKILL at a random frame of the whole session, many times over on the same data folder.
// After each kill the folder is checked as the next run finds it: every plist parses, every
// info file matches its token, no pass confirmed before the run is lost, a save header that
// exists reads, a level solved but not yet passed keeps its solved board. A series starts again
// from a fresh folder after kSeriesLevels levels.
//
// What the killed run had played is learnt by replaying it: offscreen runs repeat exactly, so
// the same session from a copy of the folder, ended cleanly with --frames at the frame the kill
// came in (the program keeps its frame number in a file), saves what the player had. The kill's
// folder is compared with the replay's: passes, moves and seconds of play kept and lost. The
// kill may come early in its frame, so figures of lost play are at most one frame high.
// Prints every run and the totals; exit status 1 when any check failed.
//
//   kill_test [--runs N] [--seed S]     (defaults: 100 runs, seed from the clock)

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/puzzle/Level.h"
#include "game/puzzle/Rules.h"
#include "game/puzzle/SaveText.h"
#include "host/desktop/FrameCounter.h"
#include "tests/host/e2e/ChildRun.h"
#include "tests/host/e2e/SessionRun.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Levels 1 to 6 are passed before a series starts: they hold the course and presolved boards.
constexpr int kFirstPlayed = 6;
constexpr int kSeriesLevels = 8;
constexpr int kMovesInNext = 6;
constexpr std::chrono::seconds kRunLimit{120};
// Kill frames are drawn up to this far past the session's expected end, so its last frames
// (the quit) are covered too.
constexpr double kPastTheEnd = 1.05;
// Frames by which the solve may come after the script's count of it says.
constexpr long kSolvedSlack = 5;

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

std::optional<vantorelle::puzzle::Level> levelAt(int index) {
    std::ifstream levels(VANTORELLE_LEVELS_FILE);
    std::string line;
    for (int i = 0; i <= index && std::getline(levels, line); ++i) {
    }
    return vantorelle::puzzle::parseLevel(line);
}

// The save of one level as a fresh run of the game finds it.
struct LevelSave {
    bool present = false;
    double elapsed = 0;
    std::vector<std::string> moves;
};

// The passes, the save of the current level (index = passes before the run) and of the next.
struct State {
    std::vector<long> passed;
    LevelSave current;
    LevelSave next;
};

std::optional<LevelSave> readSave(const fs::path& data, int level, std::string* error) {
    const auto progress = vantorelle::e2e::readProgress(data, level, error);
    if (!progress) {
        return std::nullopt;
    }
    LevelSave save;
    if (progress->saveHeader.empty()) {
        return save;
    }
    const auto header = vantorelle::puzzle::parseSaveHeader(progress->saveHeader, level);
    if (!header) {
        *error = "the save header of level " + std::to_string(level + 1) +
                 " does not read: " + progress->saveHeader;
        return std::nullopt;
    }
    save.present = true;
    save.elapsed = header->elapsed;
    save.moves = progress->savedMoveTexts;
    return save;
}

std::optional<State> readState(const fs::path& data, int level, std::string* error) {
    const auto progress = vantorelle::e2e::readProgress(data, level, error);
    if (!progress) {
        return std::nullopt;
    }
    State state;
    state.passed = progress->passed;
    auto current = readSave(data, level, error);
    auto next = current ? readSave(data, level + 1, error) : std::nullopt;
    if (!next) {
        return std::nullopt;
    }
    state.current = std::move(*current);
    state.next = std::move(*next);
    return state;
}

// Whether the save's moves leave the level solved: every block decided as the solution says.
bool solves(const LevelSave& save, const vantorelle::puzzle::Level& level) {
    const auto board = save.present
                           ? vantorelle::puzzle::boardAfterMoves(save.moves, level.blockCount())
                           : std::nullopt;
    return board && vantorelle::puzzle::isSolved(*board, level.solution);
}

// About how many frames the script takes, as the desktop host plays it at 60 a second.
long expectedFrames(const std::string& script) {
    std::istringstream lines(script);
    std::string step;
    double frames = 0;
    while (lines >> step) {
        std::string rest;
        std::getline(lines, rest);
        std::istringstream values(rest);
        if (step == "wait") {
            double seconds = 0;
            values >> seconds;
            frames += seconds * 60;
        } else if (step == "tap" || step == "quit") {
            frames += 1;
        } else if (step == "drag") {
            double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            values >> x1 >> y1 >> x2 >> y2;
            frames += std::max(2.0, std::ceil(std::hypot(x2 - x1, y2 - y1) / 24)) + 1;
        }
    }
    return std::lround(frames);
}

bool copyFolder(const fs::path& from, const fs::path& to, std::string* error) {
    std::error_code code;
    fs::remove_all(to, code);
    fs::copy(from, to, fs::copy_options::recursive, code);
    if (code) {
        *error = "cannot copy " + from.string() + ": " + code.message();
        return false;
    }
    return true;
}

bool isPrefix(const std::vector<std::string>& part, const std::vector<std::string>& whole) {
    return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

enum class Moment { Map, Level, Solved, Popup, NextLevel, Ended };
constexpr int kMoments = 6;

const char* momentName(Moment moment) {
    switch (moment) {
        case Moment::Map:
            return "before the level";
        case Moment::Level:
            return "in the level";
        case Moment::Solved:
            return "solved, before the pass is recorded";
        case Moment::Popup:
            return "after the pass, before the next level";
        case Moment::NextLevel:
            return "in the next level";
        case Moment::Ended:
            return "after the session ended";
    }
    return "";
}

bool inLevel(Moment moment) {
    return moment == Moment::Level || moment == Moment::Solved || moment == Moment::NextLevel;
}

// About the frame of the level's last solving tap: the solving ends where the completion is
// waited for.
long solvedFrame(const std::string& script) {
    return expectedFrames(script.substr(0, script.find("\nwait 2\n") + 1));
}

// One run: what was played until the kill, what the next run finds.
struct Outcome {
    std::string problem;
    Moment moment = Moment::Map;
    unsigned long long frame = 0;
    long expected = 0;
    int passesAfter = 0;
    bool passMade = false;
    bool passInKillFrame = false;
    int movesMade = 0;
    int movesKept = 0;
    double secondsPlayed = 0;
    double secondsKept = 0;
};

class Tester {
public:
    Tester(fs::path work, unsigned seed) : work_(std::move(work)), random_(seed) {}

    // The session of `data` without a kill: it must pass the level and reach the next one.
    std::string whole(const fs::path& data, long* frames, double* seconds) {
        std::string error;
        const auto before = readState(data, kFirstPlayed, &error);
        const auto script = before ? scriptFor(*before, &error) : std::nullopt;
        if (!script) {
            return error;
        }
        const fs::path snapshot = work_ / "before";
        if (!copyFolder(data, snapshot, &error)) {
            return error;
        }
        const auto start = Clock::now();
        const fs::path run = prepareRun(*script);
        const vantorelle::e2e::RunResult result = vantorelle::e2e::runChild(
            withCount(arguments(data, run), run / "frames.txt"), run, kRunLimit);
        *seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (result.code != 0) {
            return "the run ended with " + std::to_string(result.code) + ": " + result.err;
        }
        *frames = static_cast<long>(vantorelle::desktop::readFrameCount(run / "frames.txt"));
        const auto after = readState(data, kFirstPlayed, &error);
        if (!after) {
            return error;
        }
        if (after->passed.size() != before->passed.size() + 1) {
            return "the level was not passed";
        }
        if (!after->next.present || after->next.moves.size() != std::size_t(kMovesInNext)) {
            return "Next did not lead into the next level, or its moves were not kept (" +
                   std::to_string(after->next.moves.size()) + " moves)";
        }
        if (!fs::exists(run / "shots" / "next.png")) {
            return "no screenshot of the next level";
        }
        std::error_code ignored;
        fs::copy_file(run / "shots" / "next.png", work_ / "next-level.png",
                      fs::copy_options::overwrite_existing, ignored);
        // The measure rests on replays repeating the run: two of them to a frame in the middle
        // of the level must leave the same save.
        const auto middle = static_cast<unsigned long long>(*frames / 2);
        const auto once = replay(snapshot, *script, middle, kFirstPlayed, &error);
        const auto twice =
            once ? replay(snapshot, *script, middle, kFirstPlayed, &error) : std::nullopt;
        if (!twice) {
            return "the replay failed: " + error;
        }
        if (once->passed != twice->passed || once->current.moves != twice->current.moves ||
            once->current.elapsed != twice->current.elapsed || once->current.moves.empty()) {
            return "two replays to frame " + std::to_string(middle) + " differ (" +
                   std::to_string(once->current.moves.size()) + " and " +
                   std::to_string(twice->current.moves.size()) + " moves)";
        }
        return {};
    }

    // One session on `data`, killed when it reaches frame `killFrame` (drawn at random over
    // the whole session), then replayed to that frame.
    Outcome session(const fs::path& data, double fraction) {
        Outcome outcome;
        std::string error;
        const auto before = vantorelle::e2e::readProgress(data, 0, &error);
        const int passed = before ? static_cast<int>(before->passed.size()) : 0;
        const auto state = before ? readState(data, passed, &error) : std::nullopt;
        const auto script = state ? scriptFor(*state, &error) : std::nullopt;
        if (!script) {
            outcome.problem = error;
            return outcome;
        }
        outcome.expected = expectedFrames(*script);
        const auto killFrame = static_cast<unsigned long long>(
            std::max(1.0, std::ceil(fraction * double(outcome.expected) * kPastTheEnd)));
        const fs::path snapshot = work_ / "before";
        if (!copyFolder(data, snapshot, &error)) {
            outcome.problem = error;
            return outcome;
        }

        const fs::path run = prepareRun(*script);
        const fs::path count = run / "frames.txt";
        std::error_code ignored;
        fs::remove(count, ignored);
        const pid_t child =
            vantorelle::e2e::spawnWithOutput(withCount(arguments(data, run), count), run);
        if (child <= 0) {
            outcome.problem = "the program did not start";
            return outcome;
        }
        const bool killed = killAt(child, count, killFrame);
        outcome.frame = vantorelle::desktop::readFrameCount(count);

        if (std::string problem = vantorelle::e2e::verifyStore(data); !problem.empty()) {
            outcome.problem = problem;
            return outcome;
        }
        const auto kept = readState(data, passed, &error);
        if (!kept) {
            outcome.problem = "cannot read the progress: " + error;
            return outcome;
        }
        outcome.passesAfter = static_cast<int>(kept->passed.size());
        if (std::string problem = keptPasses(state->passed, kept->passed); !problem.empty()) {
            outcome.problem = problem;
            return outcome;
        }
        if (!killed) {
            outcome.moment = Moment::Ended;
            outcome.passMade = kept->passed.size() > state->passed.size();
            return outcome;
        }

        // Killed before its first frame, the run played nothing.
        auto truth =
            outcome.frame == 0 ? state : replay(snapshot, *script, outcome.frame, passed, &error);
        if (truth && truth->passed.size() > kept->passed.size()) {
            // The pass may come in the very frame the kill came in: the frame before decides.
            truth = replay(snapshot, *script, outcome.frame - 1, passed, &error);
            if (truth && truth->passed.size() > kept->passed.size()) {
                outcome.problem = "a pass made before the kill was lost";
                return outcome;
            }
            outcome.passInKillFrame = true;
        }
        if (!truth) {
            outcome.problem = "the replay failed: " + error;
            return outcome;
        }
        outcome.passMade = truth->passed.size() > state->passed.size();
        const auto level = levelAt(passed);
        if (!level) {
            outcome.problem = "no level " + std::to_string(passed + 1);
            return outcome;
        }
        compare(*state, *truth, *kept, *level, outcome);
        if (outcome.problem.empty() && !outcome.passMade && outcome.moment != Moment::Solved &&
            long(outcome.frame) > solvedFrame(*script) + kSolvedSlack) {
            // Past the solving tap and before the pass, even the replay's clean end keeps
            // neither the solved board nor the pass: the next run would start the level over.
            outcome.problem = "the solved level has neither a save of its board nor a pass";
            return outcome;
        }
        if (outcome.problem.empty() && outcome.moment == Moment::Solved &&
            !solves(kept->current, *level)) {
            // The solved board is saved in the solving frame: a kill that came in that very
            // frame may precede the write, one a frame later must find it.
            const auto earlier = replay(snapshot, *script, outcome.frame - 1, passed, &error);
            if (!earlier) {
                outcome.problem = "the replay failed: " + error;
            } else if (solves(earlier->current, *level)) {
                outcome.problem = "the solved level was lost before its pass was recorded";
            }
        }
        return outcome;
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
    std::optional<std::string> scriptFor(const State& state, std::string* error) const {
        const int passed = static_cast<int>(state.passed.size());
        const auto level = levelAt(passed);
        if (!level) {
            *error = "no level " + std::to_string(passed + 1);
            return std::nullopt;
        }
        const auto board =
            vantorelle::puzzle::boardAfterMoves(state.current.moves, level->blockCount());
        if (!board) {
            *error = "a saved move of level " + std::to_string(passed + 1) + " does not read";
            return std::nullopt;
        }
        return vantorelle::e2e::solveScript(VANTORELLE_RES_DIR, VANTORELLE_LEVELS_FILE, passed,
                                            *board, kMovesInNext, error);
    }

    fs::path prepareRun(const std::string& script) const {
        const fs::path run = work_ / "run";
        std::error_code ignored;
        fs::remove_all(run / "shots", ignored);
        fs::create_directories(run / "shots");
        std::ofstream(run / "script.txt") << script;
        return run;
    }

    static std::vector<std::string> arguments(const fs::path& data, const fs::path& run) {
        return vantorelle::e2e::sessionArguments(VANTORELLE_DESKTOP_EXE, VANTORELLE_RES_DIR, data,
                                                 run / "script.txt", run / "shots");
    }

    static std::vector<std::string> withCount(std::vector<std::string> arguments,
                                              const fs::path& count) {
        arguments.insert(arguments.end(), {"--frame-count", count.string()});
        return arguments;
    }

    // SIGKILL once the program is in frame `frame`; false when it ended by itself first.
    static bool killAt(pid_t child, const fs::path& count, unsigned long long frame) {
        const auto deadline = Clock::now() + kRunLimit;
        int status = 0;
        while (waitpid(child, &status, WNOHANG) == 0) {
            if (vantorelle::desktop::readFrameCount(count) >= frame || Clock::now() > deadline) {
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                return true;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return false;
    }

    static std::string keptPasses(const std::vector<long>& before, const std::vector<long>& after) {
        if (after.size() < before.size()) {
            return "passes lost: " + std::to_string(before.size()) + " before, " +
                   std::to_string(after.size()) + " after";
        }
        for (std::size_t i = 0; i < before.size(); ++i) {
            if (after[i] > before[i]) {
                return "the time of level " + std::to_string(i + 1) + " got worse";
            }
        }
        return {};
    }

    // The session again from `snapshot`, ended cleanly after `frames` frames.
    std::optional<State> replay(const fs::path& snapshot, const std::string& script,
                                unsigned long long frames, int passed, std::string* error) {
        const fs::path data = work_ / "replay";
        if (frames == 0) {
            *error = "no frame to replay";
            return std::nullopt;
        }
        if (!copyFolder(snapshot, data, error)) {
            return std::nullopt;
        }
        const fs::path run = prepareRun(script);
        auto args = arguments(data, run);
        args.insert(args.end(), {"--frames", std::to_string(frames)});
        const vantorelle::e2e::RunResult result = vantorelle::e2e::runChild(args, run, kRunLimit);
        if (result.code != 0) {
            *error = "the replay ended with " + std::to_string(result.code) + ": " + result.err;
            return std::nullopt;
        }
        return readState(data, passed, error);
    }

    // What the kill kept of the level under way, against what the replay says was played. A
    // level whose board is solved and whose pass is not yet recorded is saved with the solved
    // board, whether or not the run began with a save.
    static void compare(const State& before, const State& truth, const State& kept,
                        const vantorelle::puzzle::Level& level, Outcome& outcome) {
        const bool passed = truth.passed.size() > before.passed.size();
        const LevelSave none;
        const LevelSave& base = passed ? none : before.current;
        const LevelSave& played = passed ? truth.next : truth.current;
        const LevelSave& left = passed ? kept.next : kept.current;
        if (passed) {
            outcome.moment = played.present ? Moment::NextLevel : Moment::Popup;
        } else if (solves(played, level)) {
            outcome.moment = Moment::Solved;
        } else {
            outcome.moment =
                played.present && played.elapsed > base.elapsed ? Moment::Level : Moment::Map;
        }
        if (base.present && !left.present) {
            outcome.problem = "the save made before the run is gone";
            return;
        }
        if (!isPrefix(base.moves, left.moves)) {
            outcome.problem = "moves saved before the run were lost";
            return;
        }
        if (!isPrefix(left.moves, played.moves)) {
            outcome.problem = "the kept moves are not the moves made";
            return;
        }
        const double leftElapsed = left.present ? left.elapsed : 0;
        if (leftElapsed > played.elapsed + 1e-3) {
            outcome.problem = "the kept time is later than the time played";
            return;
        }
        outcome.movesMade = static_cast<int>(played.moves.size() - base.moves.size());
        outcome.movesKept = static_cast<int>(left.moves.size() - base.moves.size());
        outcome.secondsPlayed = played.elapsed - base.elapsed;
        outcome.secondsKept = leftElapsed - base.elapsed;
    }

    fs::path work_;
    std::mt19937 random_;
    int series_ = 0;
};

struct Totals {
    int runs = 0;
    int failures = 0;
    int moments[kMoments] = {};
    int passesBeforeKill = 0;
    int passesInKillFrame = 0;
    int passesAfterEnd = 0;
    int movesMade = 0;
    int movesKept = 0;
    int mostMovesLost = 0;
    double secondsPlayed = 0;
    double secondsKept = 0;
    double mostSecondsLost = 0;
    std::vector<double> secondsLost;
    std::vector<double> fractions;
};

void add(Totals& totals, const Outcome& outcome, double fraction) {
    ++totals.runs;
    totals.fractions.push_back(fraction);
    ++totals.moments[static_cast<int>(outcome.moment)];
    if (outcome.moment == Moment::Ended) {
        totals.passesAfterEnd += outcome.passMade;
        return;
    }
    totals.passesBeforeKill += outcome.passMade;
    totals.passesInKillFrame += outcome.passInKillFrame;
    if (inLevel(outcome.moment)) {
        totals.movesMade += outcome.movesMade;
        totals.movesKept += outcome.movesKept;
        totals.mostMovesLost =
            std::max(totals.mostMovesLost, outcome.movesMade - outcome.movesKept);
        const double lost = outcome.secondsPlayed - outcome.secondsKept;
        totals.secondsPlayed += outcome.secondsPlayed;
        totals.secondsKept += outcome.secondsKept;
        totals.mostSecondsLost = std::max(totals.mostSecondsLost, lost);
        totals.secondsLost.push_back(lost);
    }
}

void report(const Totals& t, double wall) {
    const int inside = t.moments[int(Moment::Level)] + t.moments[int(Moment::Solved)] +
                       t.moments[int(Moment::NextLevel)];
    std::vector<double> lost = t.secondsLost;
    std::sort(lost.begin(), lost.end());
    std::vector<double> fractions = t.fractions;
    std::sort(fractions.begin(), fractions.end());
    std::printf("kill_test: %d runs, %d failed checks, %.0f s in all\n", t.runs, t.failures, wall);
    std::printf("  kill moments from %.3f to %.3f of the session (median %.3f)\n",
                fractions.front() * kPastTheEnd, fractions.back() * kPastTheEnd,
                fractions[fractions.size() / 2] * kPastTheEnd);
    for (int m = 0; m < kMoments; ++m) {
        std::printf("  killed %-40s %3d\n", momentName(static_cast<Moment>(m)), t.moments[m]);
    }
    std::printf("  kills inside a level: %d (%d in the level after Next)\n", inside,
                t.moments[int(Moment::NextLevel)]);
    std::printf(
        "  passes made before a kill, all kept: %d (%d more in the kill's own frame, "
        "not yet made; %d in runs that ended first)\n",
        t.passesBeforeKill, t.passesInKillFrame, t.passesAfterEnd);
    std::printf("  moves made in a killed level: %d, kept %d, most lost in one kill %d\n",
                t.movesMade, t.movesKept, t.mostMovesLost);
    if (!lost.empty()) {
        std::printf(
            "  seconds of play in a killed level: %.1f, kept %.1f, lost %.1f; lost per "
            "kill: median %.2f s, most %.2f s\n",
            t.secondsPlayed, t.secondsKept, t.secondsPlayed - t.secondsKept, lost[lost.size() / 2],
            t.mostSecondsLost);
    }
}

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

    // A whole session first: it must pass the level, reach the next one and keep its moves.
    long frames = 0;
    double seconds = 0;
    if (std::string problem = tester.whole(tester.freshSeries(), &frames, &seconds);
        !problem.empty()) {
        std::printf("the session without a kill fails: %s\n", problem.c_str());
        return 1;
    }
    std::printf(
        "a whole session: %ld frames in %.2f s, passes level %d, %d moves in level %d "
        "(screenshot: %s)\n",
        frames, seconds, kFirstPlayed + 1, kMovesInNext, kFirstPlayed + 2,
        (work / "next-level.png").c_str());

    fs::path data = tester.freshSeries();
    int passes = kFirstPlayed;
    std::uniform_real_distribution<double> moment(0.0, 1.0);
    Totals totals;
    const auto start = Clock::now();
    for (int run = 1; run <= options.runs; ++run) {
        if (passes >= kFirstPlayed + kSeriesLevels) {
            data = tester.freshSeries();
            passes = kFirstPlayed;
        }
        const double fraction = moment(tester.random());
        const Outcome outcome = tester.session(data, fraction);
        if (!outcome.problem.empty()) {
            ++totals.failures;
            ++totals.runs;
            std::printf("run %3d: frame %llu of ~%ld: FAILED: %s\n", run, outcome.frame,
                        outcome.expected, outcome.problem.c_str());
            data = tester.freshSeries();
            passes = kFirstPlayed;
            continue;
        }
        add(totals, outcome, fraction);
        std::printf("run %3d: frame %5llu of ~%5ld, %-38s %2d passes%s", run, outcome.frame,
                    outcome.expected, momentName(outcome.moment), outcome.passesAfter,
                    outcome.passMade ? " (+1)" : "     ");
        if (inLevel(outcome.moment)) {
            std::printf("  moves %3d kept %3d, play %6.2f s kept %6.2f s", outcome.movesMade,
                        outcome.movesKept, outcome.secondsPlayed, outcome.secondsKept);
        }
        std::printf("\n");
        std::fflush(stdout);
        passes = outcome.passesAfter;
    }
    report(totals, std::chrono::duration<double>(Clock::now() - start).count());
    // The folders of a failed run stay for a look; the screenshot of the next level always.
    if (totals.failures == 0) {
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(work, ignored)) {
            if (entry.path().filename() != "next-level.png") {
                fs::remove_all(entry.path(), ignored);
            }
        }
    }
    return totals.failures == 0 ? 0 : 1;
}
