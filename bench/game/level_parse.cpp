// Parsing a level text into the puzzle model, as the play scene does when it opens a level.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "game/puzzle/Level.h"
#include "game/puzzle/LevelText.h"

namespace {

void BM_ParseLevel(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    std::vector<int> clues(width * height, -1);
    std::vector<bool> solution(width * height, false);
    for (int block = 0; block < width * height; ++block) {
        clues[block] = block % 3 == 0 ? block % 10 : -1;
        solution[block] = block % 7 < 3;
    }
    const std::string text = vantorelle::puzzle::formatLevel(width, clues, solution);
    for (auto _ : state) {
        auto level = vantorelle::puzzle::parseLevel(text);
        benchmark::DoNotOptimize(level);
    }
}
BENCHMARK(BM_ParseLevel)->Args({10, 10})->Args({30, 40})->Unit(benchmark::kMicrosecond);

}  // namespace
