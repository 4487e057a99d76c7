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
    bool help = false;
};

// An offscreen run with neither a script nor --frames stops after this many frames (10 s).
inline constexpr unsigned long long kOffscreenFrames = 600;

// Nullopt, with a message naming the bad argument in `error`.
std::optional<DesktopOptions> parseOptions(int argc, const char* const* argv, std::string* error);

std::string usage(const std::string& program);

}  // namespace vantorelle::desktop
