// One frame of many sprites and character-map labels through the GLES renderer, offscreen
// (llvmpipe without a display): 2 000 sprites from one sheet plus 300 digit labels. Reports
// milliseconds per frame (the GPU waited for) and the frame's draw calls. Needs the asset
// build's res/ in the build tree; skips without it or without an offscreen GL context.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/director/Director.h"
#include "engine/drawing/LabelAtlas.h"
#include "engine/drawing/Sprite.h"
#include "engine/drawing/SpriteFrameCache.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Scene.h"
#include "engine/platform/Window.h"
#include "engine/storage/FileUtils.h"

namespace {

using namespace engine;

// The benchmark locates the built resources by climbing from its own executable, opens an
// offscreen window, lends that window's renderer to the shared director and fills a single scene,
// which the timed loop then draws again and again unchanged. Set-up is not timed. The director and
// the sprite frame cache outlive the function, so it empties or destroys them before it returns,
// and each repetition starts afresh.
std::string findResources() {
    std::error_code error;
    std::filesystem::path dir = std::filesystem::read_symlink("/proc/self/exe", error);
    for (int up = 0; up < 6 && !dir.empty(); ++up) {
        dir = dir.parent_path();
        if (std::filesystem::exists(dir / "res" / "hd" / "texture.plist")) {
            return (dir / "res" / "hd").string();
        }
    }
    return {};
}

void BM_DrawFrame(benchmark::State& state) {
    const std::string res = findResources();
    if (res.empty()) {
        // SkipWithError only marks the run as failed and does not leave the function, hence the
        // return after it.
        state.SkipWithError("no res/hd in the build tree (build the resources first)");
        return;
    }
    WindowOptions options;
    options.frameSize = Size(768, 1366);
    options.windowScale = 1;
    options.offscreen = true;
    std::string error;
    std::unique_ptr<Window> window = Window::create(options, &error);
    if (!window) {
        state.SkipWithError(("no offscreen GL context: " + error).c_str());
        return;
    }
    Director& director = Director::getInstance();
    director.setFrameSize(768, 1366);
    director.setDesignResolutionSize(768, 1366, ResolutionPolicy::FixedHeight);
    director.setRenderer(&window->getRenderer());
    FileUtils::getInstance()->setSearchPaths({res});
    SpriteFrameCache::getInstance().addSpriteFramesWithFile("texture.plist");

    const std::vector<std::string> frames = {"game-base-grid.png", "top-btn-pause.png",
                                             "window-fn-home.png", "course-finger.png",
                                             "game-arrow1.png",    "window-set-bar2.png"};
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(216, 216, 216, 255)));
    for (int i = 0; i < 2000; ++i) {
        Sprite* sprite = Sprite::createWithSpriteFrameName(frames[i % frames.size()]);
        // The multipliers scatter the sprites the same way on every run: sprite 21 lands at x =
        // 777 % 768 = 9, y = 1113.
        sprite->setPosition(Vec2(float(i * 37 % 768), float(i * 53 % 1366)));
        sprite->setScale(0.5f);
        scene->addChild(sprite);
    }
    for (int i = 0; i < 300; ++i) {
        // The text is a single digit from 1 to 8: label 7 shows "8" and label 8 starts again at
        // "1".
        LabelAtlas* digits =
            LabelAtlas::create(std::to_string(i % 8 + 1), "digit-l.png", 45, 60, '0');
        digits->setPosition(Vec2(float(i * 29 % 768), float(i * 71 % 1366)));
        scene->addChild(digits);
    }
    director.runWithScene(scene);

    for (auto _ : state) {
        window->prepareFrame();
        director.runFrame(1.0f / 60);
        // Without this wait an iteration could end with drawing still queued, and the time would
        // cover little more than issuing the commands.
        window->getRenderer().finish();
        window->swapBuffers();
    }
    state.counters["draw_calls"] = window->getRenderer().getLastFrameDrawCalls();
    // The director holds a plain pointer to a renderer that belongs to the window, so it is
    // detached first and the window goes last, after the scene and the cached frames.
    director.setRenderer(nullptr);
    Director::destroyInstance();
    SpriteFrameCache::getInstance().removeSpriteFrames();
    window.reset();
}
BENCHMARK(BM_DrawFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
