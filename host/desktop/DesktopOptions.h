#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/Geometry.h"

namespace vantorelle::desktop {

// What the command line asks of the desktop host (see usage()).
struct DesktopOptions {
    engine::Size frame{1080, 1920};
    // Window size = frame x scale; 0: fit about 960 screen pixels high.
    float windowScale = 0;
    // "en", "zh", or empty for the system's.
    std::string language;
    // Empty: the defaults (the build's res/ near the program; $XDG_DATA_HOME/vantorelle).
    std::filesystem::path resourceRoot;
    std::filesystem::path dataDirectory;
    std::string serverUrl;
    bool offscreen = false;
    // 0: no limit (offscreen runs without a script stop after kOffscreenFrames).
    unsigned long long maxFrames = 0;
    // Written after the last frame.
    std::string screenshot;
    std::filesystem::path script;
    std::filesystem::path screenshotDirectory = ".";
    bool noVideos = false;
    // Seconds from asking for a simulated rewarded video to it being ready, and of its playing;
    // unset: the host's defaults.
    std::optional<double> videoLoadSeconds;
    std::optional<double> videoLengthSeconds;
    bool printStartup = false;
    // Keeps the number of the frame being run here (empty: nowhere).
    std::filesystem::path frameCountFile;
    bool help = false;
};

// An offscreen run with neither a script nor --frames stops after this many frames (10 s).
inline constexpr unsigned long long kOffscreenFrames = 600;

// Nullopt, with a message naming the bad argument in `error`.
std::optional<DesktopOptions> parseOptions(int argc, const char* const* argv, std::string* error);

// The game's design size for a phone frame, in points: 1366 high (1663 on a tall screen, wider
// than 1.8:1 either way), as wide as the frame's shape makes it (768.4 on 1080x1920, 831.5 on
// 1080x2160, 1024.5 on 1080x1440). Script coordinates are in these points.
engine::Size designSizeFor(const engine::Size& frame);

// The help text; the design size shown is that of `frame`.
std::string usage(const std::string& program, const engine::Size& frame = {1080, 1920});

}  // namespace vantorelle::desktop
