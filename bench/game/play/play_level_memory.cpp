// Memory of the last level (level 1138, 31 x 40) left open for 5000 frames, drawn offscreen
// through the GLES renderer (llvmpipe without a display) on the desktop's default 1080 x 1920
// frame with the full-HD sheets, one frame after another as fast as they go. Counters, all in
// MB (2^20 bytes):
//   rss_f100, rss_f5000  resident memory of the process (/proc/self/statm) after frame 100 and
//                        after frame 5000; rss_growth is the second less the first
//   heap_peak            the most bytes live at once that code outside the GL driver asked
//                        malloc or operator new for, from the program's start to frame 5000
//                        (the driver: Mesa's, LLVM's, EGL's, GL dispatch's and libdrm's
//                        libraries, judged by the code that called the allocator; see
//                        heap/HeapCount.h)
//   heap_f5000, driver_heap_f5000  the same count, and the driver's, after frame 5000
// Skips without the asset build's res/ or without an offscreen GL context.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/game/play/PlayBench.h"
#include "bench/game/play/heap/HeapCount.h"
#include "engine/platform/Window.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Image.h"
#include "game/play/GameScene.h"

namespace {

constexpr int kLastLevel = 1137;
constexpr double kMb = 1024.0 * 1024.0;

double residentMb() {
    long pages = 0, resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(statm);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / kMb;
}

// As the game sets itself up on a 1080 x 1920 phone; false without the resources.
bool setUpFullHd() {
    const std::string res = play_bench::findResources();
    if (res.empty() || !play_bench::setUpPlay()) {
        return false;
    }
    engine::Director& director = engine::Director::getInstance();
    director.setFrameSize(1080, 1920);
    director.setContentScaleFactor(2);
    director.setDesignResolutionSize(768, 1366, engine::ResolutionPolicy::FixedHeight);
    engine::Image::setCompressedImagesHavePremultipliedAlpha(true);
    engine::SpriteFrameCache::getInstance().removeSpriteFrames();
    engine::FileUtils::getInstance()->setSearchPaths(
        {res + "/fhd", res + "/data", res + "/sound", res});
    engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("texture.plist");
    return true;
}

void BM_LastLevelOpenFor5000Frames(benchmark::State& state) {
    if (!setUpFullHd()) {
        state.SkipWithError("no res/ in the build tree (build the resources first)");
        return;
    }
    std::unique_ptr<engine::Window> window =
        play_bench::openOffscreen(state, engine::Size(1080, 1920));
    if (!window) {
        return;
    }
    engine::Director& director = engine::Director::getInstance();
    director.runWithScene(vantorelle::GameScene::create(kLastLevel));
    double at100 = 0, at5000 = 0;
    for (auto _ : state) {
        for (int frame = 1; frame <= 5000; ++frame) {
            window->prepareFrame();
            director.runFrame(1.0f / 60);
            window->swapBuffers();
            if (frame == 100) {
                at100 = residentMb();
            }
        }
        at5000 = residentMb();
    }
    const heap_count::Figures heap = heap_count::figures();
    state.counters["rss_f100"] = at100;
    state.counters["rss_f5000"] = at5000;
    state.counters["rss_growth"] = at5000 - at100;
    state.counters["heap_peak"] = double(heap.programPeakBytes) / kMb;
    state.counters["heap_f5000"] = double(heap.programBytes) / kMb;
    state.counters["driver_heap_f5000"] = double(heap.driverBytes) / kMb;
    director.setRenderer(nullptr);
    play_bench::tearDownPlay();
    window.reset();
}
BENCHMARK(BM_LastLevelOpenFor5000Frames)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
