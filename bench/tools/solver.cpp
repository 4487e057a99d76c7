// Solver time per level on random clue sets by size, on large boards with several solutions
// (a second one just reached, or a share of the clues removed) and with none, and on the
// shipped levels when present. Counters: median_ms and worst_ms per level over the set.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>

#include "BenchSets.h"
#include "game/puzzle/Level.h"
#include "tools/levelgen/Solver.h"

namespace {

using vantorelle::levelgen::solve;

// One clue set with its size, in the order solve takes them. The benchmarks below gather their
// boards in a vector before calling timeBoards, so making or reading the clues stays out of the
// measured times.
struct Board {
    int width;
    int height;
    std::vector<int> clues;
};

// Reads the clock around each solve call because the library's own figure covers the whole set as
// one iteration. Times from all iterations go into one pool; with Iterations(1) that is one time
// per board.
void timeBoards(benchmark::State& state, const std::vector<Board>& boards) {
    std::vector<double> times;
    for (auto _ : state) {
        for (const Board& board : boards) {
            const auto start = std::chrono::steady_clock::now();
            auto result = solve(board.width, board.height, board.clues);
            // Without this the compiler could drop work whose result is not read. The result is
            // destroyed after the clock is read again, so freeing it is not counted.
            benchmark::DoNotOptimize(result);
            times.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
        }
    }
    // Sorting puts the median in the middle and the worst at the back. For an even count the upper
    // middle is taken: 48 times give index 24, the 25th smallest. The empty checks keep back() off
    // an empty vector.
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times.empty() ? 0 : times[times.size() / 2];
    state.counters["worst_ms"] = times.empty() ? 0 : times.back();
    state.counters["levels"] = static_cast<double>(boards.size());
}

void BM_SolveRandom(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    std::vector<Board> boards;
    // The last argument changes with the board area: 1100 for 10 by 10, 3500 for 50 by 50.
    for (auto& clues :
         vantorelle::levelgen::bench::randomClueSets(width, height, 48, 1000 + width * height)) {
        boards.push_back({width, height, std::move(clues)});
    }
    timeBoards(state, boards);
}
BENCHMARK(BM_SolveRandom)
    ->Args({10, 10})
    ->Args({20, 20})
    ->Args({30, 40})
    ->Args({50, 50})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Large boards with several solutions and with none, where the search does the work.
void BM_SolveSeveral(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    std::vector<Board> boards;
    // Both spreads fill the same list, so the median and the worst are taken over the two
    // together. The spread is also added to the fourth argument, which keeps the calls apart: 3203
    // and 3208 at 30 by 40.
    for (const std::size_t spread : {3, 8}) {
        for (auto& clues : vantorelle::levelgen::bench::derivedClueSets(
                 width, height, 6, 2000 + width * height + spread,
                 vantorelle::levelgen::SolveStatus::kMultiple, spread)) {
            boards.push_back({width, height, std::move(clues)});
        }
    }
    timeBoards(state, boards);
}
BENCHMARK(BM_SolveSeveral)
    ->Args({30, 40})
    ->Args({50, 50})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A random sixth, or a third, of each level's clues removed.
void BM_SolveShareRemoved(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    // Third number of each Args row: 6 for a sixth, 3 for a third.
    const auto divisor = static_cast<std::size_t>(state.range(2));
    std::vector<Board> boards;
    for (auto& clues : vantorelle::levelgen::bench::shareRemovedClueSets(
             width, height, 10, 4000 + width * height + divisor, divisor)) {
        boards.push_back({width, height, std::move(clues)});
    }
    timeBoards(state, boards);
}
BENCHMARK(BM_SolveShareRemoved)
    ->Args({20, 20, 6})
    ->Args({20, 20, 3})
    ->Args({50, 50, 6})
    ->Args({50, 50, 3})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_SolveNone(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    std::vector<Board> boards;
    for (auto& clues : vantorelle::levelgen::bench::derivedClueSets(
             width, height, 8, 3000 + width * height, vantorelle::levelgen::SolveStatus::kNone)) {
        boards.push_back({width, height, std::move(clues)});
    }
    timeBoards(state, boards);
}
BENCHMARK(BM_SolveNone)
    ->Args({30, 40})
    ->Args({50, 50})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_SolveShipped(benchmark::State& state) {
    std::ifstream in(std::string(VANTORELLE_SOURCE_DIR) + "/assets/levels/levels.txt");
    std::vector<Board> boards;
    std::string line;
    // A file that cannot be opened ends this loop at once, and lines that parseLevel turns down
    // are passed over.
    while (std::getline(in, line)) {
        if (auto level = vantorelle::puzzle::parseLevel(line)) {
            boards.push_back({level->width, level->height, std::move(level->clues)});
        }
    }
    // Reached when the file is missing and also when no line in it parses. SkipWithError does not
    // leave the function, so the return is needed.
    if (boards.empty()) {
        state.SkipWithError("assets/levels/levels.txt not present");
        return;
    }
    timeBoards(state, boards);
}
BENCHMARK(BM_SolveShipped)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
