// The level map on the real page and art: building the whole scene (1138 markers with their
// labels, every path dot and decoration, the background) and one culling pass after a jump.
// Resources: $VANTORELLE_RES_DIR, else the build's res/ two folders above this program.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/AutoreleasePool.h"
#include "engine/director/Director.h"
#include "engine/drawing/SpriteFrameCache.h"
#include "engine/render/TextRasterizer.h"
#include "engine/storage/FileUtils.h"
#include "game/map/MenuScene.h"
#include "game/progress/InfoUtils.h"
#include "game/progress/LevelInfo.h"

namespace {

using vantorelle::LevelInfo;
using vantorelle::MenuScene;

std::string resourceDir() {
    if (const char* dir = std::getenv("VANTORELLE_RES_DIR")) {
        return dir;
    }
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "../../res")
        .lexically_normal()
        .string();
}

// Drops the director, the stores and the throwaway store folder when a benchmark ends.
struct Cleanup {
    std::string store;
    ~Cleanup() {
        LevelInfo::destroyInstance();
        vantorelle::InfoUtils::destroyInstance();
        engine::Director::destroyInstance();
        engine::FileUtils::destroyInstance();
        std::error_code ignored;
        std::filesystem::remove_all(store, ignored);
    }
};

// A director on the design screen, the resources, and a throwaway progress store.
bool setUp(benchmark::State& state, Cleanup& cleanup) {
    engine::Director::destroyInstance();
    engine::Director& director = engine::Director::getInstance();
    director.setDesignResolutionSize(768, 1366, engine::ResolutionPolicy::FixedHeight);
    director.setFrameSize(768, 1366);
    std::string store = (std::filesystem::temp_directory_path() / "map-bench-XXXXXX").string();
    if (!mkdtemp(store.data())) {
        state.SkipWithError("no temporary directory");
        return false;
    }
    cleanup.store = store;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setWritablePath(store + "/");
    const std::string res = resourceDir();
    files->setSearchPaths({res + "/data", res + "/hd", res + "/sound"});
    auto& frames = engine::SpriteFrameCache::getInstance();
    if (!frames.hasSpriteFrame("map-level-1.png")) {
        for (const char* sheet : {"texture.plist", "texturemap.plist", "texturemapbg.plist"}) {
            frames.addSpriteFramesWithFile(sheet);
        }
    }
    if (!frames.hasSpriteFrame("map-level-1.png") ||
        files->fullPathForFilename("level.bin").empty()) {
        state.SkipWithError(("the asset build's resources are missing from " + res).c_str());
        return false;
    }
    return true;
}

void passLevels(long count) {
    LevelInfo::getInstance()->setPassed(std::vector<long>(static_cast<std::size_t>(count), 75));
}

// The argument is the number of passed levels (each passed marker also gets a time label).
void BM_MapBuild(benchmark::State& state) {
    Cleanup cleanup;
    if (!setUp(state, cleanup)) {
        return;
    }
    passLevels(state.range(0));
    for (auto _ : state) {
        MenuScene* map = MenuScene::create();
        benchmark::DoNotOptimize(map);
        engine::AutoreleasePool::getInstance().drain();
    }
}
BENCHMARK(BM_MapBuild)->Arg(0)->Arg(1138)->Unit(benchmark::kMillisecond);

// The first build of a run: no text measured before.
void BM_MapFirstBuild(benchmark::State& state) {
    Cleanup cleanup;
    if (!setUp(state, cleanup)) {
        return;
    }
    passLevels(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        engine::forgetMeasuredTexts();
        state.ResumeTiming();
        MenuScene* map = MenuScene::create();
        benchmark::DoNotOptimize(map);
        engine::AutoreleasePool::getInstance().drain();
    }
}
BENCHMARK(BM_MapFirstBuild)->Arg(0)->Arg(1138)->Unit(benchmark::kMillisecond);

// Each pass follows a jump between two distant levels, so it hides one window's nodes (and
// drops their listeners) and shows another's.
void BM_MapCullingPass(benchmark::State& state) {
    Cleanup cleanup;
    if (!setUp(state, cleanup)) {
        return;
    }
    passLevels(600);
    MenuScene* map = MenuScene::create();
    engine::Director::getInstance().runWithScene(map);
    engine::Director::getInstance().runFrame(1.0f / 60);
    bool up = false;
    for (auto _ : state) {
        map->mapScrollTo(up ? 900 : 200, false);
        up = !up;
    }
}
BENCHMARK(BM_MapCullingPass)->Unit(benchmark::kMicrosecond);

}  // namespace
