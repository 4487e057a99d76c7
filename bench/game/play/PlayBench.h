#pragma once

// Set-up shared by the play-scene benchmarks: the asset build's res/ next to the program, a
// scratch writable directory, the hd sheets and a 768 x 1366 director. Header only, one
// program per benchmark file.

#include <stdlib.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/audio/SoundPlayer.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/director/Director.h"
#include "engine/drawing/SpriteFrameCache.h"
#include "engine/platform/Window.h"
#include "engine/render/GlRenderer.h"
#include "engine/storage/FileUtils.h"
#include "game/progress/InfoUtils.h"

namespace play_bench {

// One of the largest shipped levels (31 x 40 blocks).
inline constexpr int kLargestLevel = 1132;

// res/ of the build tree that holds this program, or "" when the resources were not built.
inline std::string findResources() {
    std::error_code error;
    std::filesystem::path dir = std::filesystem::read_symlink("/proc/self/exe", error);
    for (int up = 0; up < 6 && !dir.empty(); ++up) {
        dir = dir.parent_path();
        if (std::filesystem::exists(dir / "res" / "hd" / "texture.plist")) {
            return (dir / "res").string();
        }
    }
    return {};
}

// False when the resources are missing.
inline bool setUpPlay() {
    const std::string res = findResources();
    if (res.empty()) {
        return false;
    }
    engine::SoundPlayer::setOutput(engine::AudioOutput::None);
    std::string pattern = (std::filesystem::temp_directory_path() / "play-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        return false;
    }
    engine::Director& director = engine::Director::getInstance();
    director.setFrameSize(768, 1366);
    director.setDesignResolutionSize(768, 1366, engine::ResolutionPolicy::FixedHeight);
    auto* files = engine::FileUtils::getInstance();
    files->setWritablePath(pattern + "/");
    files->setSearchPaths({res + "/hd", res + "/data", res + "/sound", res});
    vantorelle::InfoUtils::setDeviceIdSource([] { return std::string("bench-device"); });
    engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("texture.plist");
    return true;
}

inline void tearDownPlay() {
    const std::string dir = engine::FileUtils::getInstance()->getWritablePath();
    engine::Director::destroyInstance();
    engine::AutoreleasePool::getInstance().drain();
    engine::SpriteFrameCache::getInstance().removeSpriteFrames();
    engine::FileUtils::destroyInstance();
    vantorelle::InfoUtils::destroyInstance();
    std::error_code error;
    std::filesystem::remove_all(dir, error);
}

// An offscreen window the director draws into. Without a GL context the play set-up is torn
// down, the benchmark skipped, and null returned.
inline std::unique_ptr<engine::Window> openOffscreen(benchmark::State& state, engine::Size size) {
    engine::WindowOptions options;
    options.frameSize = size;
    options.windowScale = 1;
    options.offscreen = true;
    std::string error;
    std::unique_ptr<engine::Window> window = engine::Window::create(options, &error);
    if (!window) {
        tearDownPlay();
        state.SkipWithError(("no offscreen GL context: " + error).c_str());
        return nullptr;
    }
    engine::Director::getInstance().setRenderer(&window->getRenderer());
    return window;
}

}  // namespace play_bench
