// vantorelle: the desktop host. Opens the window (or runs offscreen), answers the game's host
// calls (host/desktop/services), and runs the game library with the resources and data
// folder it is given; optionally plays an input script against it. See --help.

#include <SDL.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>

#include "engine/director/Director.h"
#include "engine/platform/Application.h"
#include "engine/scheduler/Scheduler.h"
#include "game/common/CommonUtils.h"
#include "game/vantorelle/Vantorelle.h"
#include "host/desktop/DesktopOptions.h"
#include "host/desktop/FrameCounter.h"
#include "host/desktop/FrameTap.h"
#include "host/desktop/Script.h"
#include "host/desktop/ScriptPlayer.h"
#include "host/desktop/VideoCover.h"
#include "host/desktop/play/DesktopPlayInput.h"
#include "host/desktop/services/DesktopHostServices.h"

namespace {

using namespace vantorelle::desktop;
namespace fs = std::filesystem;

constexpr float kWindowHeight = 960;
constexpr float kOffscreenScale = 0.5f;

bool hasResources(const fs::path& root) {
    std::error_code error;
    return fs::exists(root / "hd" / "texture.plist", error) ||
           fs::exists(root / "fhd" / "texture.plist", error);
}

// The asset build's res/ beside this program or in a folder above it (the build tree).
std::optional<fs::path> findResources() {
    std::error_code error;
    fs::path dir = fs::read_symlink("/proc/self/exe", error).parent_path();
    for (int up = 0; up < 6 && !dir.empty(); ++up) {
        if (hasResources(dir / "res")) {
            return dir / "res";
        }
        if (dir == dir.parent_path()) {
            break;
        }
        dir = dir.parent_path();
    }
    return std::nullopt;
}

// Seconds since boot at which this process started, from /proc; nullopt when unknown.
std::optional<double> processStartSinceBoot() {
    std::ifstream in("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) {
        return std::nullopt;
    }
    // Field 22 (start time) is the 20th after the closing parenthesis of the name (field 2).
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    for (int i = 0; i < 19 && fields >> field; ++i) {
    }
    unsigned long long ticks = 0;
    if (!(fields >> ticks)) {
        return std::nullopt;
    }
    const long perSecond = sysconf(_SC_CLK_TCK);
    return perSecond > 0 ? std::optional(double(ticks) / double(perSecond)) : std::nullopt;
}

// The system's report that the app leaves the screen or comes back, as a phone sends it when
// another screen (a video) takes over; the window's loop handles it on its next turn.
void sendApp(bool toBackground) {
    SDL_Event event{};
    event.type = toBackground ? SDL_APP_WILLENTERBACKGROUND : SDL_APP_DIDENTERFOREGROUND;
    if (SDL_PushEvent(&event) < 0) {
        std::fprintf(stderr, "vantorelle: cannot send the app %s: %s\n",
                     toBackground ? "to the background" : "back", SDL_GetError());
    }
}

double secondsSinceBoot() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// When the first scene's first frame has been drawn: after process start (to /proc's 10 ms)
// and after main.
class StartupClock {
public:
    StartupClock() : processStart_(processStartSinceBoot()), mainStart_(Clock::now()) {}

    void firstSceneStarted() { started_ = true; }
    void frameDrawn(bool print) {
        if (!started_ || reported_) {
            return;
        }
        reported_ = true;
        if (!print) {
            return;
        }
        const double sinceMain =
            std::chrono::duration<double, std::milli>(Clock::now() - mainStart_).count();
        if (processStart_) {
            std::printf(
                "startup: first scene drawn %.0f ms after process start (%.1f ms after "
                "main)\n",
                (secondsSinceBoot() - *processStart_) * 1000, sinceMain);
        } else {
            std::printf("startup: first scene drawn %.1f ms after main\n", sinceMain);
        }
        std::fflush(stdout);
    }

private:
    using Clock = std::chrono::steady_clock;
    std::optional<double> processStart_;
    Clock::time_point mainStart_;
    bool started_ = false;
    bool reported_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    StartupClock startup;
    const std::string program = argc > 0 ? fs::path(argv[0]).filename().string() : "vantorelle";
    std::string error;
    const std::optional<DesktopOptions> parsed = parseOptions(argc, argv, &error);
    if (!parsed) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
        return 2;
    }
    const DesktopOptions& options = *parsed;
    if (options.help) {
        std::fputs(usage(program, options.frame).c_str(), stdout);
        return 0;
    }

    // Without a display SDL may still "open" a window nobody sees, and the run never ends.
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!options.offscreen && !(x11 && *x11) && !(wayland && *wayland)) {
        std::fprintf(stderr,
                     "%s: no display ($DISPLAY and $WAYLAND_DISPLAY are unset); run with "
                     "--offscreen (see --help)\n",
                     program.c_str());
        return 1;
    }

    std::optional<fs::path> resources =
        options.resourceRoot.empty() ? findResources() : std::optional(options.resourceRoot);
    if (!resources || !hasResources(*resources)) {
        std::fprintf(stderr,
                     "%s: no game resources %s%s (build the `resources` target, or give --res "
                     "DIR)\n",
                     program.c_str(), resources ? "in " : "found near the program",
                     resources ? resources->c_str() : "");
        return 1;
    }
    const fs::path data =
        options.dataDirectory.empty() ? defaultDataDirectory() : options.dataDirectory;
    if (data.empty()) {
        std::fprintf(stderr, "%s: no data folder: set $XDG_DATA_HOME or $HOME, or give --data\n",
                     program.c_str());
        return 1;
    }
    std::optional<std::vector<ScriptStep>> steps;
    if (!options.script.empty()) {
        steps = loadScript(options.script.string(), &error);
        if (!steps) {
            std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
            return 2;
        }
    }

    vantorelle::HostConfig config;
    config.resourceRoot = fs::absolute(*resources).lexically_normal().string();
    config.writableDirectory = fs::absolute(data).string();
    config.serverUrl = options.serverUrl;
    if (options.language == "zh") {
        config.language = engine::Language::Chinese;
    } else if (options.language == "en") {
        config.language = engine::Language::Other;
    }
    engine::WindowOptions& window = config.run.window;
    window.frameSize = options.frame;
    window.offscreen = options.offscreen;
    window.windowScale = options.windowScale > 0 ? options.windowScale
                         : options.offscreen     ? kOffscreenScale
                                                 : kWindowHeight / options.frame.height;
    config.run.maxFrames = options.maxFrames;
    if (options.offscreen && !steps && options.maxFrames == 0) {
        config.run.maxFrames = kOffscreenFrames;
    }
    // With a script the player takes it, of the frame the script ends on.
    config.run.screenshotPath = steps ? std::string() : options.screenshot;

    DesktopHostOptions hostOptions;
    hostOptions.dataDirectory = config.writableDirectory;
    hostOptions.frameSize = options.frame;
    hostOptions.videos.enabled = !options.noVideos;
    // The game's frames drive the videos: offscreen a video takes the same frames on every
    // machine, in a window it takes real time.
    hostOptions.videos.gameClock = true;
    auto milliseconds = [](double seconds) {
        return std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    };
    if (options.videoLoadSeconds) {
        hostOptions.videos.loadDelay = milliseconds(*options.videoLoadSeconds);
    }
    if (options.videoLengthSeconds) {
        hostOptions.videos.duration = milliseconds(*options.videoLengthSeconds);
    }
    std::unique_ptr<DesktopHostServices> services =
        registerDesktopHostServices(std::move(hostOptions));
    // The level map's back key: the run ends as when the window is closed.
    services->setExitHandler([] {
        if (engine::Application* app = engine::Application::getInstance()) {
            app->quit();
        }
    });

    // The phone host's own screens: toasts over the game for what a share or the store page
    // did; for a rewarded video a cover over the whole window, with the game in the background
    // while it plays (its time stands still, no input reaches it), as on a phone.
    services->setNoticeHandler(
        [](const std::string& message) { vantorelle::CommonUtils::showMsg(message, 2.5f); });
    VideoCover cover;
    services->setVideoProgressHandler([&cover](double remaining, double) {
        if (remaining > 0) {
            if (!cover.isShown()) {
                sendApp(true);
            }
            cover.show(remaining);
        } else if (cover.isShown()) {
            cover.hide();
            sendApp(false);
        }
    });

    // Keys and clicks on the play scene, as the touches a finger would make.
    DesktopPlayInput playInput;

    FrameTap tap;
    tap.attach();
    tap.setOverlay([&cover](engine::Renderer& renderer) { cover.draw(renderer); });
    // The game clock runs with the game's frames (after the script's input, so a video asked
    // for in a frame covers that frame), and in the background only while the cover is up.
    engine::Director::getInstance().getScheduler().scheduleUpdate(
        &cover, std::numeric_limits<int>::min() + 2,
        [&services](float dt) { services->advanceGameClock(dt); });
    config.run.backgroundFrame = [&services, &cover, &tap](float dt) {
        if (!cover.isShown()) {
            return false;
        }
        services->advanceGameClock(dt);
        return cover.isShown() && tap.drawOverlayFrame();
    };
    tap.addAfterFrame([&startup, &options] { startup.frameDrawn(options.printStartup); });
    config.onFirstScene = [&startup] { startup.firstSceneStarted(); };
    FrameCounter frameCounter;
    if (!options.frameCountFile.empty()) {
        if (!frameCounter.open(options.frameCountFile, &error)) {
            std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
            return 1;
        }
        frameCounter.start();
    }
    std::unique_ptr<ScriptPlayer> player;
    if (steps) {
        ScriptPlayer::Options playerOptions;
        playerOptions.screenshotDirectory = options.screenshotDirectory;
        playerOptions.quitAtEnd = options.offscreen;
        playerOptions.finalScreenshot = options.screenshot;
        player = std::make_unique<ScriptPlayer>(std::move(*steps), playerOptions, tap);
        player->start();
    }

    int code = vantorelle::run(config);
    if (code == 0 && player && player->failed()) {
        code = 1;
    }
    if (code == 0 && !steps && !options.screenshot.empty()) {
        std::printf("screenshot: %s\n", options.screenshot.c_str());
    }
    player.reset();
    if (engine::Director* director = engine::Director::peekInstance()) {
        director->getScheduler().unscheduleAllForTarget(&cover);
    }
    services.reset();
    return code;
}
