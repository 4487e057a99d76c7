// Frame time and draw calls of the largest shipped level (31 x 40) drawn offscreen through the
// GLES renderer (llvmpipe without a display) while two fingers pinch the board in and out.
// Skips without the asset build's res/ or without an offscreen GL context.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "bench/game/play/PlayBench.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/TouchInput.h"
#include "engine/platform/Window.h"
#include "engine/render/GlRenderer.h"
#include "game/play/GameScene.h"

namespace {

using vantorelle::GameScene;

void BM_PinchLargestBoardFrame(benchmark::State& state) {
    if (!play_bench::setUpPlay()) {
        state.SkipWithError("no res/ in the build tree (build the resources first)");
        return;
    }
    std::unique_ptr<engine::Window> window =
        play_bench::openOffscreen(state, engine::Size(768, 1366));
    if (!window) {
        return;
    }
    engine::Director& director = engine::Director::getInstance();
    director.runWithScene(GameScene::create(play_bench::kLargestLevel));
    director.runFrame(1.0f / 60);

    // Fingers on a horizontal line through the board's middle, spreading and closing again.
    engine::TouchInput touches(director.getEventDispatcher());
    const engine::Vec2 centre(384, 600);
    int frame = 0;
    auto span = [&frame] { return 200.0f + 150.0f * std::sin(frame * 0.1f); };
    touches.down(1, centre - engine::Vec2(span() / 2, 0));
    touches.down(2, centre + engine::Vec2(span() / 2, 0));
    unsigned drawCalls = 0;
    for (auto _ : state) {
        ++frame;
        touches.move(1, centre - engine::Vec2(span() / 2, 0));
        touches.move(2, centre + engine::Vec2(span() / 2, 0));
        window->prepareFrame();
        director.runFrame(1.0f / 60);
        window->getRenderer().finish();
        window->swapBuffers();
        drawCalls = window->getRenderer().getLastFrameDrawCalls();
    }
    state.counters["draw_calls"] = drawCalls;
    touches.cancelAll();
    director.setRenderer(nullptr);
    play_bench::tearDownPlay();
    window.reset();
}
BENCHMARK(BM_PinchLargestBoardFrame)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
