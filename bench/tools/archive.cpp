// Building the level archive of a full set: 1138 levels of 30x40 blocks.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BenchSets.h"
#include "game/puzzle/LevelText.h"
#include "tools/levelgen/Archive.h"

namespace {

using namespace vantorelle::levelgen;

// The levels are made once, before the timed loop and from a fixed seed, so the measured time is
// that of writeLevelArchive alone and each run packs the same levels.
void BM_BuildArchive(benchmark::State& state) {
    Random random(77);
    std::vector<std::string> levels;
    for (int level = 0; level < 1138; ++level) {
        const std::vector<bool> bits = bench::blobPicture(30, 40, random);
        std::vector<int> clues = fullClues(30, 40, bits);
        // Each clue is kept with a chance of one in three, so a level carries about 400 clues over
        // its 1200 blocks; uniqueness is not checked.
        for (int& clue : clues) {
            clue = random.below(3) == 0 ? clue : -1;
        }
        levels.push_back(vantorelle::puzzle::formatLevel(30, clues, bits));
    }
    const std::string path =
        (std::filesystem::temp_directory_path() / "bench-levelgen-data.bin").string();
    std::string error;
    for (auto _ : state) {
        // SkipWithError only marks the run as failed, so the break is needed to leave the loop.
        if (!writeLevelArchive(levels, "abcdefghijklmnopqrstuv", path, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    std::filesystem::remove(path);
    state.counters["levels"] = static_cast<double>(levels.size());
}
BENCHMARK(BM_BuildArchive)->Unit(benchmark::kMillisecond);

}  // namespace
