// Reading the largest shipped level as the play scene does: the archive member out of the
// writable copy, decrypted and parsed; and the first read of a fresh install, which also copies
// the archive from the resources.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "engine/storage/FileUtils.h"
#include "game/common/CommonUtils.h"
#include "game/puzzle/Level.h"

namespace {

constexpr int kLargestLevel = 1101;  // 31x40, the first of the largest boards shipped

struct Folders {
    std::filesystem::path writable;
    Folders() {
        writable = std::filesystem::temp_directory_path() / "vantorelle-bench-level-read";
        std::filesystem::create_directories(writable);
        auto* files = engine::FileUtils::getInstance();
        files->setWritablePath(writable.string());
        files->setSearchPaths({std::string(VANTORELLE_BENCH_RES_DIR) + "/data"});
    }
    ~Folders() { std::filesystem::remove_all(writable); }
};

void BM_GetLevelInfoAndParse(benchmark::State& state) {
    Folders folders;
    vantorelle::CommonUtils::getLevelInfo(kLargestLevel);  // the copy, once
    for (auto _ : state) {
        const auto text = vantorelle::CommonUtils::getLevelInfo(kLargestLevel);
        auto level = vantorelle::puzzle::parseLevel(text);
        if (!level) {
            state.SkipWithError("the level archive is missing: build the resources first");
            break;
        }
        benchmark::DoNotOptimize(level);
    }
}
BENCHMARK(BM_GetLevelInfoAndParse)->Unit(benchmark::kMicrosecond);

// The member alone, decrypted, without the parse.
void BM_GetLevelInfo(benchmark::State& state) {
    Folders folders;
    vantorelle::CommonUtils::getLevelInfo(kLargestLevel);
    for (auto _ : state) {
        benchmark::DoNotOptimize(vantorelle::CommonUtils::getLevelInfo(kLargestLevel));
    }
}
BENCHMARK(BM_GetLevelInfo)->Unit(benchmark::kMicrosecond);

void BM_FirstReadWithArchiveCopy(benchmark::State& state) {
    Folders folders;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(folders.writable / "data.bin");
        state.ResumeTiming();
        benchmark::DoNotOptimize(vantorelle::CommonUtils::getLevelInfo(kLargestLevel));
    }
}
BENCHMARK(BM_FirstReadWithArchiveCopy)->Unit(benchmark::kMicrosecond);

}  // namespace
