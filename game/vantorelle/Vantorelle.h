#pragma once

// The game library's entry point: what a host app calls to run the game in its process.

#include <functional>
#include <optional>
#include <string>

#include "engine/director/Director.h"
#include "engine/platform/Application.h"

namespace vantorelle {

struct HostConfig {
    // The folder holding sound/, data/, hd/ and fhd/ (the asset build's res/).
    std::string resourceRoot;
    // Where the game keeps its files; empty: the engine's default.
    std::string writableDirectory;
    // The window: phone frame in pixels, window scale, offscreen, frame limit, last screenshot.
    engine::RunOptions run;
    // The device language to use instead of the system's.
    std::optional<engine::Language> language;
    // The game server's base URL; empty: the build's setting.
    std::string serverUrl;
    // On the main thread, at the start of the frame that first shows the scene the launch
    // leads to (after the loading screen).
    std::function<void()> onFirstScene;
};

// Writes the start-up line, makes the application object (replacing one left from an earlier
// run) and runs the frame loop until the window closes, the frame limit is reached or the host
// asks to quit. The process exit code: 0, or 1 when the window or the launch failed. The
// host registers its methods (engine/host) before calling; main thread.
int run(const HostConfig& config);

}  // namespace vantorelle
