// bench_peers: our solver and generator side by side with outside programs on this machine.
//
//   bench_peers solver [--sizes 10x10,20x20,30x40,50x50] [--boards 100] [--repeat 3] [--keep DIR]
//   bench_peers generator [--sizes ...] [--counts 20,10,4,2] [--repeat 1]
//   bench_peers startup [--repeat 200]
//
// solver: per size, a batch of boards made by the peer generator, five kinds a fifth each: as
// they come; with clues removed until a second solution appears (alternately that and three
// times as many); with a random sixth and a random third of the clues removed (many
// solutions); with one clue changed so that, mostly, none is left. With --keep, the boards of a
// size are kept in DIR/WxH.txt in that order and read again by later runs. Per board, taking
// turns: CaDiCaL once to find a model and once more with that model excluded, and
// `levelgen solve --jobs 1` on that board alone, both with process start; and both in this
// process without it: solve() against the same two calls to CaDiCaL's library. Every verdict is
// checked against CaDiCaL's (and an exhaustive count up to 10x10); any disagreement makes the
// run fail. Per kind and size: the sums of per-board medians over --repeat runs, their ratio,
// and the worst single board.
//
// generator: per size and kind of picture (random, checkerboard, the solutions of the peer's
// own puzzles, blobs, stripes), the peer's time per puzzle (`--generate N WxH`) against
// `levelgen generate --jobs 1` at grades 3 and 2, taking turns; the ratios are of the medians
// over --repeat runs. Every level made is checked to be unique with its picture as the
// solution, by the solver and by CaDiCaL.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <ccadical.h>

#include "../BenchSets.h"
#include "Boards.h"
#include "Process.h"
#include "game/puzzle/Level.h"
#include "game/puzzle/LevelText.h"
#include "tools/levelgen/Random.h"
#include "tools/levelgen/Solver.h"

namespace vantorelle::levelgen::bench {
namespace {

struct Options {
    std::vector<std::pair<int, int>> sizes{{10, 10}, {20, 20}, {30, 40}, {50, 50}};
    std::vector<int> counts{20, 10, 4, 2};
    int boards = 100;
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
    std::vector<int> order = clueBlocks(board.clues);
    shuffle(order, random);
    auto removed = [&](std::size_t count) {
        PeerBoard made = board;
        for (std::size_t at = 0; at < count; ++at) {
            made.clues[order[at]] = -1;
        }
        return made;
    };
    std::size_t low = 0;
    std::size_t high = order.size();
    while (high - low > 1) {
        const std::size_t middle = (low + high) / 2;
        (ourVerdict(removed(middle)) == Verdict::kUnique ? low : high) = middle;
    }
    return removed(std::min(order.size(), high * spread));
}

// The board with a random `1 / divisor` of its clues removed: many far apart choices, so a
// solver must find one solution and then prove a second.
PeerBoard withShareRemoved(const PeerBoard& board, Random& random, std::size_t divisor) {
    std::vector<int> order = clueBlocks(board.clues);
    shuffle(order, random);
    PeerBoard made = board;
    for (std::size_t at = 0; at < order.size() / divisor; ++at) {
        made.clues[order[at]] = -1;
    }
    return made;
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

// The same two calls to CaDiCaL linked into this process, clauses made beforehand (as the
// solver is handed its clues): no process start, no file to read.
SatRun cadicalInProcess(const PeerBoard& board) {
    const std::vector<std::vector<int>> clauses = boardClauses(board);
    const int variables = static_cast<int>(board.clues.size());
    SatRun run;
    const auto start = std::chrono::steady_clock::now();
    CCaDiCaL* sat = ccadical_init();
    ccadical_set_option(sat, "quiet", 1);
    auto add = [&](const std::vector<int>& clause) {
        for (const int literal : clause) {
            ccadical_add(sat, literal);
        }
        ccadical_add(sat, 0);
    };
    for (const std::vector<int>& clause : clauses) {
        add(clause);
    }
    int answer = ccadical_solve(sat);
    if (answer == 20) {
        run.verdict = Verdict::kNone;
    } else if (answer == 10) {
        run.model.resize(variables);
        for (int variable = 1; variable <= variables; ++variable) {
            run.model[variable - 1] = ccadical_val(sat, variable) > 0;
        }
        add(excludingClause(run.model));
        answer = ccadical_solve(sat);
        run.verdict = answer == 20   ? Verdict::kUnique
                      : answer == 10 ? Verdict::kMultiple
                                     : Verdict::kUnknown;
    }
    ccadical_release(sat);
    run.ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return run;
}

// The solution is left empty, which is why loadBoards reads these lines with kOptional.
std::string levelLine(const PeerBoard& board) {
    return puzzle::formatLevel(board.width, board.clues, {});
}

// Five kinds, a fifth of the boards each: as the peer made them; with clues removed
// (alternately just enough for a second solution and three times that); with a random sixth
// and a random third of the clues removed; with one clue changed so that, mostly, none is left.
std::vector<PeerBoard> makeBoards(const Options& options, int width, int height,
                                  const TempDir& dir) {
    const int share = std::max(1, options.boards / 5);
    const std::vector<PeerBoard> peer = peerBoards(options, width, height, share, dir, nullptr);
    Random random(0x9e37u + static_cast<std::uint64_t>(width) * 1000 + height);
    std::vector<PeerBoard> boards = peer;
    for (std::size_t at = 0; at < peer.size(); ++at) {
        boards.push_back(withCluesRemoved(peer[at], random, at % 2 == 0 ? 1 : 3));
    }
    for (const std::size_t divisor : {6, 3}) {
        for (const PeerBoard& board : peer) {
            boards.push_back(withShareRemoved(board, random, divisor));
        }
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

const char* const kKindNames[] = {"as made", "removed", "sixth", "third", "changed"};
constexpr int kKinds = 5;

// Per board: CaDiCaL (a model, then that model excluded) and `levelgen solve --jobs 1` on that
// board alone, both with process start, taking turns; and the solver in this process, without.
struct BoardTimes {
    Verdict verdict = Verdict::kUnknown;
    double satMs = 0;        // median over the runs
    double oursMs = 0;       // median, `levelgen solve` process
    double inProcMs = 0;     // median, solve() in this process
    double satInProcMs = 0;  // median, CaDiCaL in this process
};

int runSolver(const Options& options) {
    TempDir dir;
    int failures = 0;
    std::printf("%-6s %-8s %-8s %11s %11s %7s %9s %9s %7s | %s\n", "size", "kind", "u/m/n",
                "levelgen_ms", "cadical_ms", "ratio", "solve_ms", "libcad_ms", "ratio",
                "worst board with start: ours/cadical (ms), boards slower; worst in process");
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
        const std::size_t share = std::max<std::size_t>(1, boards.size() / kKinds);

        std::vector<BoardTimes> times;
        const std::string boardPath = dir.file("board.txt");
        const std::string out = dir.file("verdict.txt");
        for (const PeerBoard& board : boards) {
            writeWholeFile(boardPath, levelLine(board) + "\n");
            std::vector<double> satTimes;
            std::vector<double> ourTimes;
            std::vector<double> inProcTimes;
            std::vector<double> satInProcTimes;
            SatRun sat;
            SatRun satInProc;
            SolveResult ours;
            std::string printed;
            for (int run = 0; run < options.repeat; ++run) {
                sat = cadicalVerdict(options, board, dir);
                satTimes.push_back(sat.ms);
                ourTimes.push_back(
                    runProcess({options.levelgen, "solve", "--jobs", "1", boardPath}, out).ms);
                printed = readWholeFile(out);
                const auto start = std::chrono::steady_clock::now();
                ours = solve(board.width, board.height, board.clues);
                inProcTimes.push_back(std::chrono::duration<double, std::milli>(
                                          std::chrono::steady_clock::now() - start)
                                          .count());
                satInProc = cadicalInProcess(board);
                satInProcTimes.push_back(satInProc.ms);
            }
            const Verdict mine = verdictOf(ours.status);
            std::string problem;
            if (sat.verdict == Verdict::kUnknown) {
                problem = "CaDiCaL gave no answer";
            } else if (satInProc.verdict != sat.verdict) {
                problem = std::string("CaDiCaL says ") + verdictName(sat.verdict) +
                          " as a program, " + verdictName(satInProc.verdict) + " in process";
            } else if (mine != sat.verdict) {
                problem = std::string("solver says ") + verdictName(mine) + ", CaDiCaL " +
                          verdictName(sat.verdict);
            } else if (mine == Verdict::kUnique &&
                       (ours.solution != sat.model || !meetsClues(board, ours.solution))) {
                problem = "the solutions differ";
            } else if (printed.substr(0, printed.find_first_of(" \n")) != verdictName(mine)) {
                problem = "levelgen solve printed '" + printed.substr(0, printed.find('\n')) + "'";
            }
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
            times.push_back({mine, median(satTimes), median(ourTimes), median(inProcTimes),
                             median(satInProcTimes)});
        }

        // One row per kind of board and one for all; sums of the per-board medians.
        for (int kind = 0; kind <= kKinds; ++kind) {
            const std::size_t first = kind == kKinds ? 0 : kind * share;
            const std::size_t last =
                kind == kKinds ? times.size() : std::min(times.size(), first + share);
            int counts[4] = {0, 0, 0, 0};
            double sat = 0;
            double ours = 0;
            double bare = 0;
            double satBare = 0;
            double worstRatio = 0;
            double worstOurs = 0;
            double worstSat = 0;
            int slower = 0;
            double worstBare = 0;
            for (std::size_t at = first; at < last; ++at) {
                const BoardTimes& board = times[at];
                ++counts[static_cast<int>(board.verdict)];
                sat += board.satMs;
                ours += board.oursMs;
                bare += board.inProcMs;
                satBare += board.satInProcMs;
                slower += board.oursMs > board.satMs ? 1 : 0;
                worstBare = std::max(worstBare, board.inProcMs / board.satInProcMs);
                if (board.oursMs / board.satMs > worstRatio) {
                    worstRatio = board.oursMs / board.satMs;
                    worstOurs = board.oursMs;
                    worstSat = board.satMs;
                }
            }
            std::printf(
                "%-6s %-8s %3d/%2d/%2d %11.1f %11.1f %7.3f %9.1f %9.1f %7.3f | %.3f "
                "(%.2f / %.2f), %d; %.3f\n",
                sizeName(width, height).c_str(), kind == kKinds ? "all" : kKindNames[kind],
                counts[0], counts[1], counts[2], ours, sat, ours / sat, bare, satBare,
                bare / satBare, worstRatio, worstOurs, worstSat, slower, worstBare);
        }
        std::fflush(stdout);
    }
    if (failures > 0) {
        std::printf("%d disagreement(s)\n", failures);
        return 1;
    }
    return 0;
}

const char* const kPictureKinds[] = {"random", "checker", "peer", "blobs", "stripes"};

// `count` pictures of one kind: random noise; a checkerboard; the solutions of the peer's own
// puzzles; blobs like drawn art; stripes two blocks wide, turning at random between rows and
// columns.
std::vector<std::vector<bool>> picturesOf(const Options& options, const std::string& kind,
                                          int width, int height, int count, Random& random,
                                          const TempDir& dir) {
    std::vector<std::vector<bool>> pictures;
    const int blocks = width * height;
    if (kind == "peer") {
        for (const PeerBoard& board : peerBoards(options, width, height, count, dir, nullptr)) {
            const SolveResult solved = solve(board.width, board.height, board.clues);
            if (solved.status != SolveStatus::kUnique) {
                throw std::runtime_error("a peer puzzle at " + sizeName(width, height) +
                                         " is not unique to the solver");
            }
            pictures.push_back(solved.solution);
        }
        return pictures;
    }
    for (int at = 0; at < count; ++at) {
        std::vector<bool> bits(blocks);
        const bool columns = random.below(2) == 1;
        for (int block = 0; block < blocks; ++block) {
            const int row = block / width;
            const int col = block % width;
            if (kind == "random") {
                bits[block] = random.below(2) == 1;
            } else if (kind == "checker") {
                bits[block] = (row + col + at) % 2 == 1;
            } else if (kind == "stripes") {
                bits[block] = ((columns ? col : row) + at) / 2 % 2 == 1;
            }
        }
        if (kind == "blobs") {
            bits = blobPicture(width, height, random);
        }
        pictures.push_back(std::move(bits));
    }
    return pictures;
}

int runGenerator(const Options& options) {
    TempDir dir;
    int failures = 0;
    std::printf("%-6s %-8s %5s %12s %12s %7s %12s %7s  %s\n", "size", "picture", "count", "peer_ms",
                "grade3_ms", "ratio", "grade2_ms", "ratio", "levels made (g3, g2)");
    for (std::size_t index = 0; index < options.sizes.size(); ++index) {
        const auto [width, height] = options.sizes[index];
        const int count = options.counts[std::min(index, options.counts.size() - 1)];
        Random random(0x51ceu + static_cast<std::uint64_t>(width) * 1000 + height);
        for (const char* kind : kPictureKinds) {
            std::string pictures;
            int at = 0;
            for (const std::vector<bool>& bits :
                 picturesOf(options, kind, width, height, count, random, dir)) {
                std::string text;
                for (const bool bit : bits) {
                    text += bit ? '1' : '0';
                }
                pictures += std::string(kind) + std::to_string(at++) + " " + std::to_string(width) +
                            " " + std::to_string(height) + " " + text + "\n";
            }
            const std::string picturesPath = dir.file("pictures.txt");
            writeWholeFile(picturesPath, pictures);

            // Taking turns: the peer making `count` puzzles, then levelgen at each grade.
            std::vector<double> peerTimes;
            std::vector<double> gradeTimes[2];
            const std::string out[2] = {dir.file("levels3.txt"), dir.file("levels2.txt")};
            for (int run = 0; run < options.repeat; ++run) {
                double ms = 0;
                peerBoards(options, width, height, count, dir, &ms);
                peerTimes.push_back(ms / count);
                for (const int grade : {3, 2}) {
                    gradeTimes[3 - grade].push_back(
                        runProcess({options.levelgen, "generate", "--jobs", "1", "--max-grade",
                                    std::to_string(grade), picturesPath, out[3 - grade]},
                                   "")
                            .ms /
                        count);
                }
            }
            int made[2] = {0, 0};
            for (const int grade : {3, 2}) {
                std::istringstream levels(readWholeFile(out[3 - grade]));
                std::string line;
                while (std::getline(levels, line)) {
                    const auto level = puzzle::parseLevel(line);
                    const SolveResult solved =
                        level ? solve(*level) : SolveResult{SolveStatus::kInvalid, {}, 0};
                    const bool satUnique =
                        level &&
                        cadicalVerdict(options, {level->width, level->height, level->clues}, dir)
                                .verdict == Verdict::kUnique;
                    if (solved.status != SolveStatus::kUnique ||
                        solved.solution != level->solution || solved.grade > grade || !satUnique) {
                        std::printf("WRONG LEVEL at %s grade %d: %s\n",
                                    sizeName(width, height).c_str(), grade, line.c_str());
                        ++failures;
                    }
                    ++made[3 - grade];
                }
            }
            const double peer = median(peerTimes);
            const double grade3 = median(gradeTimes[0]);
            const double grade2 = median(gradeTimes[1]);
            std::printf("%-6s %-8s %5d %12.2f %12.2f %7.3f %12.2f %7.3f  %d, %d\n",
                        sizeName(width, height).c_str(), kind, count, peer, grade3, grade3 / peer,
                        grade2, grade2 / peer, made[0], made[1]);
            std::fflush(stdout);
        }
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
