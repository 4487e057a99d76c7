// The real desktop executable, offscreen, as a player starts it: the time from process start to
// the first frame of the level map (the executable's own --print-startup figure) and the
// process's peak resident memory, on a fresh data folder; and the peak of a run that opens the
// last level (level 1138, 31x40) from a map with every level passed. Heap figures apart from
// the GL driver come from heaptrack runs of the same commands (see the closing notes).
// $VANTORELLE_EXE names another build's executable to compare with.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/AutoreleasePool.h"
#include "engine/director/Director.h"
#include "engine/drawing/SpriteFrameCache.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/KeyValueStore.h"
#include "game/map/MenuScene.h"
#include "game/progress/InfoUtils.h"
#include "game/progress/LevelInfo.h"
#include "host/desktop/services/DeviceId.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

fs::path buildDir() {
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path().parent_path();
}

fs::path executable() {
    if (const char* exe = std::getenv("VANTORELLE_EXE")) {
        return exe;
    }
    return buildDir() / "host" / "desktop" / "vantorelle";
}

fs::path scratch(const char* stem) {
    std::string dir = (fs::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
    return mkdtemp(dir.data()) ? fs::path(dir) : fs::path();
}

struct Run {
    bool ok = false;
    double startupMs = 0;
    double peakMb = 0;
};

// Runs the executable with the script; the startup figure is parsed from its output.
Run runGame(const fs::path& data, const fs::path& script) {
    const fs::path out = data / "stdout.txt";
    std::vector<std::string> args{
        executable().string(), "--offscreen", "--no-videos",   "--print-startup", "--data",
        data.string(),         "--script",    script.string(), "--shots",         data.string()};
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    Run run;
    const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) {
        return run;
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return run;
    }
    run.peakMb = double(usage.ru_maxrss) / 1024.0;
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);) {
        double ms = 0;
        if (std::sscanf(line.c_str(), "startup: first scene drawn %lf ms", &ms) == 1) {
            run.startupMs = ms;
            run.ok = true;
        }
    }
    return run;
}

fs::path writeScript(const fs::path& dir, const std::string& steps) {
    const fs::path path = dir / "steps.txt";
    std::ofstream(path) << steps;
    return path;
}

void BM_StartToFirstMapFrame(benchmark::State& state) {
    const fs::path dir = scratch("vantorelle-startup");
    const fs::path script = writeScript(dir, "wait-frames 12\nquit\n");
    double peak = 0;
    for (auto _ : state) {
        const fs::path data = dir / "data";
        fs::remove_all(data);
        fs::create_directories(data);
        const Run run = runGame(data, script);
        if (!run.ok) {
            state.SkipWithError(("the game did not run: " + executable().string()).c_str());
            break;
        }
        state.SetIterationTime(run.startupMs / 1000);
        peak = std::max(peak, run.peakMb);
    }
    state.counters["peak_rss_mb"] = peak;
    fs::remove_all(dir);
}
BENCHMARK(BM_StartToFirstMapFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// A data folder in which every level is passed, written the way the game writes it; and where
// the last level's marker is on screen once the map has centred it.
bool seedAllPassed(const fs::path& data, float& markerX) {
    std::string error;
    const auto device = vantorelle::desktop::loadOrCreateDeviceId(data, &error);
    if (!device) {
        return false;
    }
    engine::Director& director = engine::Director::getInstance();
    director.setDesignResolutionSize(768, 1366, engine::ResolutionPolicy::FixedHeight);
    director.setFrameSize(768, 1366);
    auto* files = engine::FileUtils::getInstance();
    files->setWritablePath(data.string() + "/");
    const fs::path res = buildDir() / "res";
    files->setSearchPaths({(res / "data").string(), (res / "hd").string()});
    for (const char* sheet : {"texture.plist", "texturemap.plist", "texturemapbg.plist"}) {
        engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(sheet);
    }
    vantorelle::InfoUtils::setDeviceIdSource([id = *device] { return id; });
    auto* progress = vantorelle::LevelInfo::getInstance();
    const int levels = progress->getMaxLevel();
    if (!progress->setPassed(std::vector<long>(std::size_t(levels), 75))) {
        return false;
    }
    engine::KeyValueStore::getInstance()->flush();
    {
        vantorelle::MenuScene* map = vantorelle::MenuScene::create();
        if (!map || map->getLevelPositions().size() != std::size_t(levels)) {
            return false;
        }
        markerX = map->getLevelPositions().back().x;
        engine::AutoreleasePool::getInstance().drain();
    }
    vantorelle::LevelInfo::destroyInstance();
    vantorelle::InfoUtils::destroyInstance();
    engine::KeyValueStore::destroyInstance();
    engine::Director::destroyInstance();
    engine::FileUtils::destroyInstance();
    return true;
}

void BM_PeakInTheLastLevel(benchmark::State& state) {
    const fs::path dir = scratch("vantorelle-level");
    const fs::path seeded = dir / "seeded";
    fs::create_directories(seeded);
    float x = 0;
    if (!seedAllPassed(seeded, x)) {
        state.SkipWithError("could not write a progress with every level passed");
        return;
    }
    // The map centres the last level on the middle of the view (683 of 1366).
    const fs::path script = writeScript(
        dir, "wait-frames 12\ntap " + std::to_string(x) + " 683\nwait 2\nscreenshot level\nquit\n");
    double peak = 0;
    for (auto _ : state) {
        const fs::path data = dir / "data";
        fs::remove_all(data);
        fs::copy(seeded, data, fs::copy_options::recursive);
        const Run run = runGame(data, script);
        if (!run.ok || !fs::exists(data / "level.png")) {
            state.SkipWithError(("the game did not run: " + executable().string()).c_str());
            break;
        }
        peak = std::max(peak, run.peakMb);
    }
    state.counters["peak_rss_mb"] = peak;
    // For looking at the run and for heap profiles of the same run: the last screenshot, the
    // data folder with every level passed and the script.
    if (const char* keep = std::getenv("VANTORELLE_KEEP_RUN")) {
        fs::remove_all(keep);
        fs::copy(dir, keep, fs::copy_options::recursive);
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_PeakInTheLastLevel)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
