// bench_peers: our solver and generator side by side with outside programs on this machine.
//
//   bench_peers solver [--sizes 10x10,20x20,30x40,50x50] [--boards 60] [--repeat 3] [--keep DIR]
//   bench_peers generator [--sizes ...] [--counts 20,10,4,2] [--repeat 1]
//   bench_peers startup [--repeat 200]
//
// solver: per size, a batch of boards made by the peer generator (a third as they come, a third
// with clues removed until a second solution appears, a third with one clue changed so that,
// mostly, none is left); with --keep, the boards of a size are kept in DIR/WxH.txt and read
// again by later runs. `levelgen solve --jobs 1` runs the batch in one process; CaDiCaL runs
// once per board to find a model and once more with that model excluded, process start
// included. Every verdict is checked against CaDiCaL's (and an exhaustive count up to 10x10);
// any disagreement makes the run fail. The figure is the ratio of the medians over --repeat
// runs; per board, the solver's own time in this process is set against CaDiCaL's.
//
// generator: per size, the peer's time per puzzle (`--generate N WxH`) against
// `levelgen generate --jobs 1` on random pictures at grades 3 and 2; every level made is checked
// to be unique with its picture as the solution, by the solver and by CaDiCaL.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "Boards.h"
#include "Process.h"
#include "game/puzzle/Level.h"
#include "game/puzzle/LevelText.h"
#include "tools/levelgen/Random.h"
#include "tools/levelgen/Solver.h"

namespace vantorelle::levelgen::bench {
namespace {

// `repeatGiven` records that --repeat was passed; without it main replaces the 3 by 200 for
// startup and by 1 for generator. LEVELGEN_PATH is a macro that has to be defined when this is
// compiled. The three programs are started without a PATH search, so each entry has to be a path.
struct Options {
    std::vector<std::pair<int, int>> sizes{{10, 10}, {20, 20}, {30, 40}, {50, 50}};
    std::vector<int> counts{20, 10, 4, 2};
    int boards = 60;
    int repeat = 3;
    bool repeatGiven = false;
    std::string levelgen = LEVELGEN_PATH;
    std::string cadical = "/usr/bin/cadical";
    std::string peer = "/usr/games/sgt-mosaic";
    std::string keep;  // a directory keeping the boards per size between runs
};

// Takes a copy, so sorting leaves the caller's order alone. An even count gives the upper middle
// value, 3 for {1, 2, 3, 4}; an empty list gives 0.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

std::string sizeName(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

// An invalid board becomes kUnknown, which never equals a definite CaDiCaL verdict, so runSolver
// reports it as a disagreement.
Verdict verdictOf(SolveStatus status) {
    switch (status) {
        case SolveStatus::kUnique:
            return Verdict::kUnique;
        case SolveStatus::kMultiple:
            return Verdict::kMultiple;
        case SolveStatus::kNone:
            return Verdict::kNone;
        case SolveStatus::kInvalid:
            break;
    }
    return Verdict::kUnknown;
}

// Success is judged by the number of ids read back, not by the exit code: too few or too many
// throw, which ends the whole run through main. `ms` may be null when the caller does not need the
// time.
std::vector<PeerBoard> peerBoards(const Options& options, int width, int height, int count,
                                  const TempDir& dir, double* ms) {
    const std::string out = dir.file("peer.txt");
    const ProcessResult run = runProcess(
        {options.peer, "--generate", std::to_string(count), sizeName(width, height)}, out);
    if (ms != nullptr) {
        *ms = run.ms;
    }
    std::vector<PeerBoard> boards;
    std::istringstream lines(readWholeFile(out));
    std::string line;
    while (std::getline(lines, line)) {
        // Lines that are not whole puzzle ids are skipped here and show up only in the count
        // below.
        if (auto board = parsePeerId(line)) {
            boards.push_back(std::move(*board));
        }
    }
    if (static_cast<int>(boards.size()) != count) {
        throw std::runtime_error("the peer generator gave " + std::to_string(boards.size()) +
                                 " of " + std::to_string(count) + " puzzle ids at " +
                                 sizeName(width, height));
    }
    return boards;
}

Verdict ourVerdict(const PeerBoard& board) {
    return verdictOf(solve(board.width, board.height, board.clues).status);
}

// The board with the fewest clues of a random order removed that has a second solution (the
// count of removed clues is searched by halving: more removed never means fewer solutions),
// then `spread` times as many removed: far apart choices, several solutions.
PeerBoard withCluesRemoved(const PeerBoard& board, Random& random, std::size_t spread) {
    std::vector<int> order;
    for (int block = 0; block < static_cast<int>(board.clues.size()); ++block) {
        if (board.clues[block] >= 0) {
            order.push_back(block);
        }
    }
    // A Fisher-Yates shuffle. The order stays fixed from here on, so removing n + 1 clues always
    // includes the n removed before; the halving below depends on that.
    for (std::size_t at = order.size(); at > 1; --at) {
        std::swap(order[at - 1], order[random.below(static_cast<std::uint32_t>(at))]);
    }
    auto removed = [&](std::size_t count) {
        PeerBoard made = board;
        for (std::size_t at = 0; at < count; ++at) {
            made.clues[order[at]] = -1;
        }
        return made;
    };
    // Removing `low` clues keeps the solution unique and removing `high` does not, so the board
    // passed in must be unique itself. With 8 clues and the change at 3, middle 4 lowers high to
    // 4, middle 2 raises low to 2, and middle 3 lowers high to 3, where the loop ends.
    std::size_t low = 0;
    std::size_t high = order.size();
    while (high - low > 1) {
        const std::size_t middle = (low + high) / 2;
        (ourVerdict(removed(middle)) == Verdict::kUnique ? low : high) = middle;
    }
    // The product can pass the number of clues: 3 removed times a spread of 3 is 9, cut to 8 on a
    // board with 8 clues.
    return removed(std::min(order.size(), high * spread));
}

// One clue moved by one, trying a few clues for one that leaves no solution.
PeerBoard withClueChanged(const PeerBoard& board, Random& random) {
    PeerBoard made = board;
    // Each attempt starts again from the given board, so exactly one clue differs in the end. If
    // all twelve attempts still leave a solution, the last one is returned as it is; callers must
    // not take the verdict for granted.
    for (int attempt = 0; attempt < 12; ++attempt) {
        made = board;
        int block = 0;
        // Draws again until it hits a block with a clue, so the board needs at least one.
        do {
            block = static_cast<int>(random.below(static_cast<std::uint32_t>(board.clues.size())));
        } while (board.clues[block] < 0);
        int& clue = made.clues[block];
        // The new value stays within 0 to 9: 0 can only go up and 9 only down, the others go
        // either way with equal chance.
        clue = clue == 0 ? 1 : clue == 9 ? 8 : clue + (random.below(2) == 0 ? -1 : 1);
        if (ourVerdict(made) == Verdict::kNone) {
            break;
        }
    }
    return made;
}

struct SatRun {
    Verdict verdict = Verdict::kUnknown;
    std::vector<bool> model;
    double ms = 0;
};

// SAT solvers exit with 10 for satisfiable and 20 for unsatisfiable. The first run looks for some
// solution, the second for one that differs from it, so 20 in the second run means unique and 10
// means several. Any other code leaves kUnknown. `ms` adds up both runs, or holds just the first
// when it already settles the matter.
SatRun cadicalVerdict(const Options& options, const PeerBoard& board, const TempDir& dir) {
    SatRun run;
    const std::string cnf = dir.file("board.cnf");
    const std::string out = dir.file("cadical.txt");
    writeWholeFile(cnf, boardCnf(board, {}));
    const ProcessResult first = runProcess({options.cadical, "-q", cnf}, out);
    run.ms = first.ms;
    if (first.exitCode == 20) {
        run.verdict = Verdict::kNone;
        return run;
    }
    if (first.exitCode != 10) {
        return run;
    }
    // The model has to be read before the second run, which writes its output to the same file.
    // Because both file names are fixed, calls sharing one directory must not overlap.
    run.model = parseModel(readWholeFile(out), static_cast<int>(board.clues.size()));
    writeWholeFile(cnf, boardCnf(board, run.model));
    const ProcessResult second = runProcess({options.cadical, "-q", cnf}, out);
    run.ms += second.ms;
    run.verdict = second.exitCode == 20   ? Verdict::kUnique
                  : second.exitCode == 10 ? Verdict::kMultiple
                                          : Verdict::kUnknown;
    return run;
}

// The solution is left empty, which is why loadBoards reads these lines with kOptional.
std::string levelLine(const PeerBoard& board) {
    return puzzle::formatLevel(board.width, board.clues, {});
}

// A third of the boards as the peer made them, a third with clues removed (alternately just
// enough for a second solution and three times that), a third with one clue changed.
std::vector<PeerBoard> makeBoards(const Options& options, int width, int height,
                                  const TempDir& dir) {
    // The total is three times this number: --boards 60 gives 60 boards, 10 gives 9, and anything
    // below 3 still gives 3.
    const int third = std::max(1, options.boards / 3);
    const std::vector<PeerBoard> peer = peerBoards(options, width, height, third, dir, nullptr);
    // The seed depends on the size alone, so for the same peer boards the same clues are removed
    // and changed, whatever other sizes are in the list.
    Random random(0x9e37u + static_cast<std::uint64_t>(width) * 1000 + height);
    std::vector<PeerBoard> boards = peer;
    for (std::size_t at = 0; at < peer.size(); ++at) {
        boards.push_back(withCluesRemoved(peer[at], random, at % 2 == 0 ? 1 : 3));
    }
    for (const PeerBoard& board : peer) {
        boards.push_back(withClueChanged(board, random));
    }
    return boards;
}

// Boards saved by an earlier run (level lines), so that changes are timed on the same boards.
std::vector<PeerBoard> loadBoards(const std::string& path, int width, int height) {
    std::vector<PeerBoard> boards;
    std::istringstream lines(readWholeFile(path));
    std::string line;
    while (std::getline(lines, line)) {
        // Lines that do not parse or have another size are dropped. A missing file gives no boards
        // at all, which makes runSolver create and save a new set.
        const auto level = puzzle::parseLevel(line, puzzle::SolutionList::kOptional);
        if (level && level->width == width && level->height == height) {
            boards.push_back({level->width, level->height, level->clues});
        }
    }
    return boards;
}

// For each size the boards are loaded or made, written as one batch file, and judged one by one by
// CaDiCaL and by the solver in this process. The verdicts found there are then compared with what
// the levelgen program prints for the batch. A mismatch is printed and counted but does not stop
// the run, so the table is completed before the exit code tells of it.
int runSolver(const Options& options) {
    TempDir dir;
    int failures = 0;
    std::printf("%-6s %-9s %12s %12s %7s | %s\n", "size", "u/m/n", "levelgen_ms", "cadical_ms",
                "ratio", "per board: worst ours/cadical (ms), boards slower");
    for (const auto& [width, height] : options.sizes) {
        const std::string saved = options.keep.empty()
                                      ? std::string()
                                      : options.keep + "/" + sizeName(width, height) + ".txt";
        std::vector<PeerBoard> boards =
            saved.empty() ? std::vector<PeerBoard>{} : loadBoards(saved, width, height);
        if (boards.empty()) {
            boards = makeBoards(options, width, height, dir);
            if (!saved.empty()) {
                std::string text;
                for (const PeerBoard& board : boards) {
                    text += levelLine(board) + "\n";
                }
                writeWholeFile(saved, text);
            }
        }

        std::string batch;
        for (const PeerBoard& board : boards) {
            batch += levelLine(board) + "\n";
        }
        const std::string batchPath = dir.file("batch.txt");
        writeWholeFile(batchPath, batch);

        // Indexed by the value of Verdict, so the order of that enum matters: the first three
        // entries are the u/m/n column, the fourth takes kUnknown.
        int counts[4] = {0, 0, 0, 0};
        // One total per repeat, summed over all boards, so that its median can be set against the
        // time of a whole levelgen batch.
        std::vector<double> satTotals(options.repeat, 0);
        double worstRatio = 0;
        double worstOurs = 0;
        double worstSat = 0;
        int slower = 0;
        std::vector<Verdict> expected;
        for (const PeerBoard& board : boards) {
            std::vector<double> satTimes;
            std::vector<double> ourTimes;
            SatRun sat;
            SolveResult ours;
            for (int run = 0; run < options.repeat; ++run) {
                sat = cadicalVerdict(options, board, dir);
                satTimes.push_back(sat.ms);
                satTotals[run] += sat.ms;
                const auto start = std::chrono::steady_clock::now();
                // This time has no process start in it, while the CaDiCaL time includes one or
                // two; the per-board figures compare these two, and the batch ratio compares
                // processes on both sides.
                ours = solve(board.width, board.height, board.clues);
                ourTimes.push_back(std::chrono::duration<double, std::milli>(
                                       std::chrono::steady_clock::now() - start)
                                       .count());
            }
            const Verdict mine = verdictOf(ours.status);
            std::string problem;
            // The checks go from general to specific and keep the first problem only. Solutions
            // are compared just for unique boards, since with several solutions each side may
            // rightly find a different one. meetsClues then tests the shared answer against the
            // clues themselves.
            if (sat.verdict == Verdict::kUnknown) {
                problem = "CaDiCaL gave no answer";
            } else if (mine != sat.verdict) {
                problem = std::string("solver says ") + verdictName(mine) + ", CaDiCaL " +
                          verdictName(sat.verdict);
            } else if (mine == Verdict::kUnique &&
                       (ours.solution != sat.model || !meetsClues(board, ours.solution))) {
                problem = "the solutions differ";
            }
            // Up to 100 blocks the exhaustive count gives a third opinion. A spent node budget
            // answers kUnknown and is not held against the solver.
            if (problem.empty() && width * height <= 100) {
                std::vector<bool> found;
                const Verdict exhaustive = bruteForce(board, 200'000'000, found);
                if (exhaustive != Verdict::kUnknown && exhaustive != mine) {
                    problem = std::string("solver says ") + verdictName(mine) +
                              ", exhaustive count " + verdictName(exhaustive);
                }
            }
            if (!problem.empty()) {
                std::printf("DISAGREEMENT at %s: %s\n  %s\n", sizeName(width, height).c_str(),
                            problem.c_str(), levelLine(board).c_str());
                ++failures;
            }
            // Kept in board order, as the lines printed by `levelgen solve` are matched by
            // position further down.
            expected.push_back(mine);
            ++counts[static_cast<int>(mine)];
            const double ourMs = median(ourTimes);
            const double satMs = median(satTimes);
            if (ourMs > satMs) {
                ++slower;
            }
            // The board with the highest ratio is kept together with both of its times, so the
            // three numbers printed belong to the same board.
            if (ourMs / satMs > worstRatio) {
                worstRatio = ourMs / satMs;
                worstOurs = ourMs;
                worstSat = satMs;
            }
        }

        std::vector<double> batchTimes;
        const std::string out = dir.file("verdicts.txt");
        for (int run = 0; run < options.repeat; ++run) {
            batchTimes.push_back(
                runProcess({options.levelgen, "solve", "--jobs", "1", batchPath}, out).ms);
        }
        // Each repeat replaces the output file, so the verdicts checked are those of the last
        // batch run.
        std::istringstream verdicts(readWholeFile(out));
        std::string line;
        for (std::size_t at = 0; at < boards.size(); ++at) {
            std::getline(verdicts, line);
            // Only the text up to the first space is the verdict; a line without a space is taken
            // whole.
            const std::string word = line.substr(0, line.find(' '));
            if (word != verdictName(expected[at])) {
                std::printf("DISAGREEMENT at %s: levelgen solve printed '%s' for board %zu\n",
                            sizeName(width, height).c_str(), word.c_str(), at + 1);
                ++failures;
            }
        }
        // Median batch time over median CaDiCaL total: a ratio below 1 means levelgen was faster
        // on the set.
        const double ours = median(batchTimes);
        const double sat = median(satTotals);
        std::printf("%-6s %3d/%2d/%2d %12.1f %12.1f %7.3f | %.3f (%.2f / %.2f), %d\n",
                    sizeName(width, height).c_str(), counts[0], counts[1], counts[2], ours, sat,
                    ours / sat, worstRatio, worstOurs, worstSat, slower);
        std::fflush(stdout);
    }
    if (failures > 0) {
        std::printf("%d disagreement(s)\n", failures);
        return 1;
    }
    return 0;
}

// The peer is timed per puzzle, then levelgen makes levels from one file of random pictures at
// grade 3 and again at grade 2. Checking happens after the timed runs, so it adds nothing to the
// figures. A wrong level is printed and turns the exit code to 1.
int runGenerator(const Options& options) {
    TempDir dir;
    int failures = 0;
    std::printf("%-6s %5s %12s %12s %7s %12s %7s  %s\n", "size", "count", "peer_ms", "grade3_ms",
                "ratio", "grade2_ms", "ratio", "levels made (g3, g2)");
    for (std::size_t index = 0; index < options.sizes.size(); ++index) {
        const auto [width, height] = options.sizes[index];
        // Counts pair up with sizes by position, and the last one serves any further sizes: with
        // 20,10,4,2 a fifth size gets 2.
        const int count = options.counts[std::min(index, options.counts.size() - 1)];
        std::vector<double> peerTimes;
        for (int run = 0; run < options.repeat; ++run) {
            double ms = 0;
            // The boards are thrown away; only the time is wanted, though a wrong number of ids
            // still throws.
            peerBoards(options, width, height, count, dir, &ms);
            peerTimes.push_back(ms / count);
        }

        // Seeded by size, so both grades and later runs get the same pictures.
        Random random(0x51ceu + static_cast<std::uint64_t>(width) * 1000 + height);
        std::string pictures;
        for (int at = 0; at < count; ++at) {
            std::string bits;
            for (int block = 0; block < width * height; ++block) {
                bits += random.below(2) == 1 ? '1' : '0';
            }
            pictures += "random" + std::to_string(at) + " " + std::to_string(width) + " " +
                        std::to_string(height) + " " + bits + "\n";
        }
        const std::string picturesPath = dir.file("pictures.txt");
        writeWholeFile(picturesPath, pictures);

        // Both arrays are indexed by 3 - grade: entry 0 is grade 3, entry 1 is grade 2.
        double perGrade[2] = {0, 0};
        int made[2] = {0, 0};
        for (const int grade : {3, 2}) {
            const std::string out = dir.file("levels.txt");
            std::vector<double> times;
            for (int run = 0; run < options.repeat; ++run) {
                // The levels go to the file named as the last argument; the empty output path only
                // discards what the program prints. The time is divided by the pictures given, not
                // by the levels made.
                times.push_back(
                    runProcess({options.levelgen, "generate", "--jobs", "1", "--max-grade",
                                std::to_string(grade), picturesPath, out},
                               "")
                        .ms /
                    count);
            }
            perGrade[3 - grade] = median(times);
            std::istringstream levels(readWholeFile(out));
            std::string line;
            while (std::getline(levels, line)) {
                const auto level = puzzle::parseLevel(line);
                // A line that does not parse gets kInvalid, so the test below fails on its first
                // part and never reaches `level->solution`.
                const SolveResult solved =
                    level ? solve(*level) : SolveResult{SolveStatus::kInvalid, {}, 0};
                const bool satUnique =
                    level &&
                    cadicalVerdict(options, {level->width, level->height, level->clues}, dir)
                            .verdict == Verdict::kUnique;
                // A level is right only if the solver finds it unique, its stored picture is that
                // solution, its grade is within the limit asked for, and CaDiCaL agrees that it is
                // unique.
                if (solved.status != SolveStatus::kUnique || solved.solution != level->solution ||
                    solved.grade > grade || !satUnique) {
                    std::printf("WRONG LEVEL at %s grade %d: %s\n", sizeName(width, height).c_str(),
                                grade, line.c_str());
                    ++failures;
                }
                // Counts every line, wrong ones included. Fewer levels than pictures is not a
                // failure; it shows in the last column.
                ++made[3 - grade];
            }
        }
        const double peer = median(peerTimes);
        std::printf("%-6s %5d %12.2f %12.2f %7.3f %12.2f %7.3f  %d, %d\n",
                    sizeName(width, height).c_str(), count, peer, perGrade[0], perGrade[0] / peer,
                    perGrade[1], perGrade[1] / peer, made[0], made[1]);
        std::fflush(stdout);
    }
    return failures > 0 ? 1 : 0;
}

// Process start alone: levelgen solving an empty file against CaDiCaL on a one-clause formula,
// taking turns.
int runStartup(const Options& options) {
    TempDir dir;
    const std::string empty = dir.file("empty.txt");
    const std::string cnf = dir.file("one.cnf");
    writeWholeFile(empty, "");
    writeWholeFile(cnf, "p cnf 1 1\n1 0\n");
    std::vector<double> ours;
    std::vector<double> sat;
    // At least 50 pairs are run even if --repeat asks for fewer. Taking turns spreads a slow spell
    // of the machine over both programs.
    const int runs = std::max(options.repeat, 50);
    for (int run = 0; run < runs; ++run) {
        ours.push_back(runProcess({options.levelgen, "solve", "--jobs", "1", empty}, "").ms);
        sat.push_back(runProcess({options.cadical, "-q", cnf}, "").ms);
    }
    std::printf("process start, median of %d: levelgen %.2f ms, cadical %.2f ms, ratio %.2f\n",
                runs, median(ours), median(sat), median(ours) / median(sat));
    return 0;
}

// "20,10,4,2" gives four values. A part that does not start with a number makes std::stoi throw,
// which main reports with exit code 1.
std::vector<int> numberList(const std::string& text) {
    std::vector<int> values;
    std::istringstream parts(text);
    std::string part;
    while (std::getline(parts, part, ',')) {
        values.push_back(std::stoi(part));
    }
    return values;
}

}  // namespace
}  // namespace vantorelle::levelgen::bench

int main(int argc, char** argv) {
    using namespace vantorelle::levelgen::bench;
    const std::string usage =
        "usage: bench_peers solver|generator|startup [--sizes WxH,...] [--boards N] [--counts "
        "N,...] "
        "[--repeat N] [--keep DIR] [--levelgen PATH] [--cadical PATH] [--peer PATH]\n";
    if (argc < 2) {
        std::cerr << usage;
        return 2;
    }
    const std::string mode = argv[1];
    Options options;
    try {
        // Arguments from the third on are taken in pairs of name and value. Exit codes are 2 for
        // wrong usage and 1 for an error or a failed check.
        for (int at = 2; at + 1 < argc; at += 2) {
            const std::string name = argv[at];
            const std::string value = argv[at + 1];
            if (name == "--sizes") {
                // The given list replaces the default sizes instead of adding to them.
                options.sizes.clear();
                std::istringstream parts(value);
                std::string part;
                while (std::getline(parts, part, ',')) {
                    // "30x40" splits into 30 and 40. Without an 'x', `cross` is npos and `cross +
                    // 1` wraps to 0, so "30" is read twice and means 30x30.
                    const std::size_t cross = part.find('x');
                    options.sizes.emplace_back(std::stoi(part.substr(0, cross)),
                                               std::stoi(part.substr(cross + 1)));
                }
            } else if (name == "--boards") {
                options.boards = std::stoi(value);
            } else if (name == "--counts") {
                options.counts = numberList(value);
            } else if (name == "--repeat") {
                // At least one run, so that the medians and the batch output have something to
                // work on.
                options.repeat = std::max(1, std::stoi(value));
                options.repeatGiven = true;
            } else if (name == "--levelgen") {
                options.levelgen = value;
            } else if (name == "--cadical") {
                options.cadical = value;
            } else if (name == "--keep") {
                options.keep = value;
            } else if (name == "--peer") {
                options.peer = value;
            } else {
                std::cerr << usage;
                return 2;
            }
        }
        if (mode == "solver") {
            return runSolver(options);
        }
        if (mode == "startup") {
            if (!options.repeatGiven) {
                options.repeat = 200;
            }
            return runStartup(options);
        }
        if (mode == "generator") {
            if (!options.repeatGiven) {
                options.repeat = 1;
            }
            return runGenerator(options);
        }
    } catch (const std::exception& error) {
        std::cerr << "bench_peers: " << error.what() << "\n";
        return 1;
    }
    std::cerr << usage;
    return 2;
}
