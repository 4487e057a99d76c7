#pragma once

// The desktop host's answers to the game's host calls: the utility class's device, sharing and
// ad methods and the activity's "ExitByUser", registered in engine::HostRegistry.
//   - options: data directory, phone frame, simulated videos, clipboard and URL opener
//   - the object registerDesktopHostServices returns: the window's callbacks, shutdown
// Main thread only, apart from the host thread the object owns for its videos.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "host/desktop/services/SimulatedVideos.h"

namespace vantorelle::desktop {

class GameClock;
class HostTimer;

// Puts a text on the system clipboard; false when it could not.
using ClipboardWriter = std::function<bool(const std::string& text)>;
// Opens a web address in the desktop's browser; false when it could not.
using UrlOpener = std::function<bool(const std::string& url)>;

struct DesktopHostOptions {
    // Where the device identifier is kept; empty: defaultDataDirectory().
    std::filesystem::path dataDirectory;
    // The simulated phone's screen in pixels: the director's frame size, from which the game
    // tells a tall screen (e.g. 1080 x 2160) from a plain one.
    engine::Size frameSize{1080, 1920};
    VideoOptions videos;
    // Empty: SDL's clipboard (needs SDL's video subsystem).
    ClipboardWriter clipboard;
    // Empty: xdg-open, started without a shell and reaped on the host thread.
    UrlOpener urlOpener;
};

// $XDG_DATA_HOME/vantorelle, else ~/.local/share/vantorelle; empty when neither is known.
std::filesystem::path defaultDataDirectory();

class DesktopHostServices {
public:
    // A short message for the player (a share went to the clipboard, a page could not open).
    using NoticeHandler = std::function<void(const std::string& message)>;
    // Seconds left and in all of the video playing; 0 left when it ends. On the main thread.
    using VideoProgressHandler = std::function<void(double remaining, double total)>;
    using ExitHandler = std::function<void()>;

    // Registers every host method; sets the director's frame size. One object at a time.
    explicit DesktopHostServices(DesktopHostOptions options);
    // Stops and joins the host thread (a video playing never reports), then unregisters.
    ~DesktopHostServices();
    DesktopHostServices(const DesktopHostServices&) = delete;
    DesktopHostServices& operator=(const DesktopHostServices&) = delete;

    const engine::Size& frameSize() const { return options_.frameSize; }

    // The window's hooks. Null restores the default: notices on stderr, no countdown, and an
    // exit that asks SDL to quit (the window's loop ends as if it were closed).
    void setNoticeHandler(NoticeHandler handler);
    void setVideoProgressHandler(VideoProgressHandler handler);
    void setExitHandler(ExitHandler handler);

    // Blocks until the host thread has nothing left to do (tests; never from a host method).
    void waitUntilIdle();
    // Moves the game's clock on (videos on the game clock only); due work runs now. Main thread.
    void advanceGameClock(double seconds);
    bool isVideoPlaying() const;

private:
    struct Handlers;

    void registerMethods();
    std::string deviceId();
    void copyToClipboard(const std::string& text);
    void share(const std::string& text);
    void openStorePage();
    bool openWithDesktop(const std::string& url);
    void watchChild(pid_t child);
    void notice(const std::string& message) const;

    DesktopHostOptions options_;
    std::shared_ptr<Handlers> handlers_;
    std::optional<std::string> deviceId_;
    std::unique_ptr<HostTimer> timer_;
    std::unique_ptr<GameClock> gameClock_;
    std::unique_ptr<SimulatedVideos> videos_;
};

// What main() calls once the director exists; the services end with the returned object.
std::unique_ptr<DesktopHostServices> registerDesktopHostServices(DesktopHostOptions options);

}  // namespace vantorelle::desktop
