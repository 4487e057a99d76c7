// Frame time and draw calls of the level map (all 1138 markers, dots and decorations, culled)
// drawn offscreen through the GLES renderer while a finger drags the map up and down. Skips
// without the asset build's res/ or without an offscreen GL context.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/audio/SoundPlayer.h"
#include "engine/director/Director.h"
#include "engine/drawing/SpriteFrameCache.h"
#include "engine/events/TouchInput.h"
#include "engine/platform/Window.h"
#include "engine/render/GlRenderer.h"
#include "engine/storage/FileUtils.h"
#include "game/map/MenuScene.h"
#include "game/progress/InfoUtils.h"

namespace {

// res/ of the build tree holding this program, or "" when the resources were not built.
std::string findResources() {
    std::error_code error;
    std::filesystem::path dir = std::filesystem::read_symlink("/proc/self/exe", error);
    for (int up = 0; up < 6 && !dir.empty(); ++up) {
        dir = dir.parent_path();
        if (std::filesystem::exists(dir / "res" / "hd" / "texturemap.plist")) {
            return (dir / "res").string();
        }
    }
    return {};
}

void BM_DragMapFrame(benchmark::State& state) {
    const std::string res = findResources();
    if (res.empty()) {
        state.SkipWithError("no res/ in the build tree (build the resources first)");
        return;
    }
    std::string writable = (std::filesystem::temp_directory_path() / "map-bench-XXXXXX").string();
    if (!mkdtemp(writable.data())) {
        state.SkipWithError("no scratch folder");
        return;
    }
    engine::SoundPlayer::setOutput(engine::AudioOutput::None);
    engine::WindowOptions options;
    options.frameSize = engine::Size(768, 1366);
    options.windowScale = 1;
    options.offscreen = true;
    std::string error;
    std::unique_ptr<engine::Window> window = engine::Window::create(options, &error);
    if (!window) {
        state.SkipWithError(("no offscreen GL context: " + error).c_str());
        return;
    }
    engine::Director& director = engine::Director::getInstance();
    director.setFrameSize(768, 1366);
    director.setDesignResolutionSize(768, 1366, engine::ResolutionPolicy::FixedHeight);
    auto* files = engine::FileUtils::getInstance();
    files->setWritablePath(writable + "/");
    files->setSearchPaths({res + "/hd", res + "/data", res + "/sound", res});
    vantorelle::InfoUtils::setDeviceIdSource([] { return std::string("bench-device"); });
    for (const char* sheet : {"texture.plist", "texturemap.plist", "texturemapbg.plist"}) {
        engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(sheet);
    }
    director.setRenderer(&window->getRenderer());
    director.runWithScene(vantorelle::MenuScene::create());
    director.runFrame(1.0f / 60);

    // One finger on the map, swinging up and down by up to 600 points.
    engine::TouchInput touches(director.getEventDispatcher());
    int frame = 0;
    auto at = [&frame] { return engine::Vec2(200, 700 + 600 * std::sin(frame * 0.05f)); };
    touches.down(1, at());
    unsigned drawCalls = 0, mostDrawCalls = 0;
    for (auto _ : state) {
        ++frame;
        touches.move(1, at());
        window->prepareFrame();
        director.runFrame(1.0f / 60);
        window->getRenderer().finish();
        window->swapBuffers();
        drawCalls = window->getRenderer().getLastFrameDrawCalls();
        mostDrawCalls = std::max(mostDrawCalls, drawCalls);
    }
    state.counters["draw_calls"] = drawCalls;
    // The busiest frame of the swing.
    state.counters["draw_calls_max"] = mostDrawCalls;
    touches.cancelAll();
    director.setRenderer(nullptr);
    engine::Director::destroyInstance();
    window.reset();
    std::filesystem::remove_all(writable);
}
BENCHMARK(BM_DragMapFrame)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
