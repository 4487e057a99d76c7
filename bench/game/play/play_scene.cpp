// The play scene's costs on the largest shipped level (31 x 40): creating the scene (reading
// and parsing the level, building 1 240 blocks and their digits, the first zoom layout), one
// blockChange of an area fill, and one zoomed notification with and without a digit-map swap.

#include <benchmark/benchmark.h>

#include <vector>

#include "bench/game/play/PlayBench.h"
#include "engine/core/RefPtr.h"
#include "engine/ui/ScrollView.h"
#include "game/play/GameScene.h"

namespace {

using vantorelle::GameScene;

void BM_CreateLargestScene(benchmark::State& state) {
    if (!play_bench::setUpPlay()) {
        state.SkipWithError("no res/ in the build tree (build the resources first)");
        return;
    }
    for (auto _ : state) {
        engine::RefPtr<GameScene> scene(GameScene::create(play_bench::kLargestLevel));
        benchmark::DoNotOptimize(scene.get());
        engine::AutoreleasePool::getInstance().drain();
    }
    play_bench::tearDownPlay();
}
BENCHMARK(BM_CreateLargestScene)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// An inner clue's whole square set at once, alternating black and white; range(0): 1 as a
// recorded move (history entry and effect), 0 as a replay.
void BM_AreaFillBlockChange(benchmark::State& state) {
    if (!play_bench::setUpPlay()) {
        state.SkipWithError("no res/ in the build tree (build the resources first)");
        return;
    }
    engine::RefPtr<GameScene> scene(GameScene::create(play_bench::kLargestLevel));
    const int width = scene->getBoardWidth();
    const int centre = width * (scene->getBoardHeight() / 2) + width / 2;
    const std::vector<int> square = scene->getNeighbours()[centre];
    int state9 = 1;
    for (auto _ : state) {
        scene->blockChange(square, state9, state.range(0) != 0);
        state9 = 3 - state9;
    }
    scene = nullptr;
    play_bench::tearDownPlay();
}
// Fixed iterations: every recorded move stays in the history.
BENCHMARK(BM_AreaFillBlockChange)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(200000)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// range(0): 1 swaps the digit maps every call (0.5 <-> 0.9), 0 stays on one set (0.8 <-> 0.9).
void BM_ZoomedNotification(benchmark::State& state) {
    if (!play_bench::setUpPlay()) {
        state.SkipWithError("no res/ in the build tree (build the resources first)");
        return;
    }
    engine::RefPtr<GameScene> scene(GameScene::create(play_bench::kLargestLevel));
    engine::ScrollView* view = scene->getScrollView();
    const float low = state.range(0) ? 0.5f : 0.8f;
    view->setMinZoomScale(0.1f);
    bool flip = false;
    for (auto _ : state) {
        // setZoomScale notifies the scene (onScrolled and onZoomed) as a pinch step does.
        view->setZoomScale(flip ? low : 0.9f);
        flip = !flip;
    }
    scene = nullptr;
    play_bench::tearDownPlay();
}
BENCHMARK(BM_ZoomedNotification)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
