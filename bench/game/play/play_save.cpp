// A save and a restore of a 500-move history on the largest shipped level. The restore is
// measured as creating the scene with the save stored, next to creating it without one.

#include <benchmark/benchmark.h>

#include "bench/game/play/PlayBench.h"
#include "engine/core/RefPtr.h"
#include "game/play/GameScene.h"
#include "game/progress/LevelInfo.h"

namespace {

using vantorelle::GameScene;

constexpr int kMoves = 500;

// 500 single-block moves across the board, so the save also carries 500 texts.
engine::RefPtr<GameScene> sceneWithHistory() {
    engine::RefPtr<GameScene> scene(GameScene::create(play_bench::kLargestLevel));
    const int blocks = scene->getBoardWidth() * scene->getBoardHeight();
    for (int i = 0; i < kMoves; ++i) {
        scene->blockChange({(i * 7) % blocks}, 1 + i % 2, true);
    }
    return scene;
}

void BM_Save500Moves(benchmark::State& state) {
    if (!play_bench::setUpPlay()) {
        state.SkipWithError("no res/ in the build tree (build the resources first)");
        return;
    }
    engine::RefPtr<GameScene> scene = sceneWithHistory();
    for (auto _ : state) {
        scene->save();
    }
    scene = nullptr;
    play_bench::tearDownPlay();
}
BENCHMARK(BM_Save500Moves)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// range(0): 1 with the 500-move save stored, 0 without any save.
void BM_CreateWithSave(benchmark::State& state) {
    if (!play_bench::setUpPlay()) {
        state.SkipWithError("no res/ in the build tree (build the resources first)");
        return;
    }
    if (state.range(0)) {
        sceneWithHistory()->save();
    }
    engine::AutoreleasePool::getInstance().drain();
    for (auto _ : state) {
        engine::RefPtr<GameScene> scene(GameScene::create(play_bench::kLargestLevel));
        benchmark::DoNotOptimize(scene.get());
        engine::AutoreleasePool::getInstance().drain();
    }
    vantorelle::LevelInfo::clearLevelInfo(play_bench::kLargestLevel);
    play_bench::tearDownPlay();
}
BENCHMARK(BM_CreateWithSave)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
