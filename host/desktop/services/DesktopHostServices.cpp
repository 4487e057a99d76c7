#include "host/desktop/services/DesktopHostServices.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "engine/director/Director.h"
#include "host/desktop/services/DeviceId.h"
#include "host/desktop/services/GameClock.h"
#include "host/desktop/services/HostMethodTable.h"
#include "host/desktop/services/HostTimer.h"
#include "host/desktop/services/Spawn.h"
#include "vantorelle/BuildSettings.h"

namespace vantorelle::desktop {

namespace {

// Time between two checks on a started URL opener, and so roughly the longest an exited one waits
// to be reaped.
constexpr auto kReapInterval = std::chrono::milliseconds(250);
constexpr engine::Size kDefaultFrame{1080, 1920};

void report(const std::string& message) {
    std::fprintf(stderr, "vantorelle: %s\n", message.c_str());
}

// SDL's clipboard needs the video subsystem. Without it the answer is false, which the callers
// turn into a notice.
bool sdlClipboard(const std::string& text) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        return false;
    }
    return SDL_SetClipboardText(text.c_str()) == 0;
}

// The window's loop ends on SDL's quit event as when the window is closed.
void sdlQuit() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    // SDL copies the event into its queue, so a local one is enough. Only a negative result is an
    // error; 0 means an event filter dropped it.
    if (SDL_PushEvent(&event) < 0) {
        report(std::string("cannot ask the window to close: ") + SDL_GetError());
    }
}

// Can be called from the timer's thread. Once the director is gone the work is dropped, as there
// is no main loop left to run it.
void queueForMainThread(std::function<void()> work) {
    if (engine::Director* director = engine::Director::peekInstance()) {
        director->performOnMainThread(std::move(work));
    }
}

}  // namespace

// Shared with the work queued for the main thread, which finds them gone after shutdown.
struct DesktopHostServices::Handlers {
    NoticeHandler notice;
    VideoProgressHandler videoProgress;
    ExitHandler exit;
};

// A relative XDG_DATA_HOME is ignored, as the XDG rules ask. With XDG_DATA_HOME=data and
// HOME=/home/player the result is /home/player/.local/share/vantorelle. With neither usable the
// path is empty.
std::filesystem::path defaultDataDirectory() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && std::filesystem::path(dataHome).is_absolute()) {
        return std::filesystem::path(dataHome) / "vantorelle";
    }
    const char* home = std::getenv("HOME");
    if (home && *home) {
        return std::filesystem::path(home) / ".local" / "share" / "vantorelle";
    }
    return {};
}

DesktopHostServices::DesktopHostServices(DesktopHostOptions options)
    : options_(std::move(options)), handlers_(std::make_shared<Handlers>()) {
    if (options_.dataDirectory.empty()) {
        options_.dataDirectory = defaultDataDirectory();
    }
    // Written as !(x > 0) so that NaN is refused along with zero and negative sizes.
    if (!(options_.frameSize.width > 0) || !(options_.frameSize.height > 0)) {
        report("the phone frame needs a positive size; using 1080 x 1920");
        options_.frameSize = kDefaultFrame;
    }
    // Filled in here so later calls need no test for an empty function. urlOpener may stay empty
    // and is tested where it is used.
    if (!options_.clipboard) {
        options_.clipboard = sdlClipboard;
    }
    timer_ = std::make_unique<HostTimer>();
    // Held weakly, so progress still queued when this object goes does not keep the handlers
    // alive; the lock fails and the call does nothing. The callback is looked up on each call, so
    // it may be set or replaced later.
    std::weak_ptr<Handlers> handlers = handlers_;
    auto progress = [handlers](double remaining, double total) {
        if (auto alive = handlers.lock(); alive && alive->videoProgress) {
            alive->videoProgress(remaining, total);
        }
    };
    if (options_.videos.gameClock) {
        // Already on the main thread, also while the game is in the background.
        gameClock_ = std::make_unique<GameClock>();
        videos_ = std::make_unique<SimulatedVideos>(options_.videos, *gameClock_, progress);
    } else {
        // Progress comes from the timer's thread here, so the callback and both numbers are copied
        // into work for the main thread.
        videos_ = std::make_unique<SimulatedVideos>(
            options_.videos, *timer_, [progress](double remaining, double total) {
                queueForMainThread([progress, remaining, total] { progress(remaining, total); });
            });
    }
    engine::Director::getInstance().setFrameSize(options_.frameSize.width,
                                                 options_.frameSize.height);
    // Comes last because the handlers use options_ and videos_, which must be ready before the
    // game can call them.
    registerMethods();
}

DesktopHostServices::~DesktopHostServices() {
    // The thread first: its jobs use the videos and this object.
    timer_.reset();
    gameClock_.reset();
    unregisterHostMethods();
}

void DesktopHostServices::registerMethods() {
    HostAnswers answers;
    answers.deviceId = [this] { return deviceId(); };
    answers.copyToClipboard = [this](const std::string& text) { copyToClipboard(text); };
    answers.share = [this](const std::string& text) { share(text); };
    answers.openStorePage = [this] { openStorePage(); };
    answers.videos = videos_.get();
    // No ad network on the desktop: these are answered and do nothing.
    answers.exitByUser = [handlers = handlers_] {
        if (handlers->exit) {
            handlers->exit();
        } else {
            sdlQuit();
        }
    };
    registerHostMethods(std::move(answers));
}

void DesktopHostServices::setNoticeHandler(NoticeHandler handler) {
    handlers_->notice = std::move(handler);
}

// There is no lock around the handlers. Progress is delivered on the main thread, so set this
// there too.
void DesktopHostServices::setVideoProgressHandler(VideoProgressHandler handler) {
    handlers_->videoProgress = std::move(handler);
}

void DesktopHostServices::setExitHandler(ExitHandler handler) {
    handlers_->exit = std::move(handler);
}

// Covers the timer's jobs only. Progress they have queued for the main thread may still be waiting
// to run.
void DesktopHostServices::waitUntilIdle() {
    timer_->waitUntilIdle();
}

// Does nothing when the videos run on the real timer, where time passes by itself.
void DesktopHostServices::advanceGameClock(double seconds) {
    if (gameClock_) {
        gameClock_->advance(seconds);
    }
}

bool DesktopHostServices::isVideoPlaying() const {
    return videos_->isPlaying();
}

std::string DesktopHostServices::deviceId() {
    // Asked once per run, so the identifier cannot change while the game runs, even when
    // the file could not be kept.
    if (!deviceId_) {
        std::string error;
        deviceId_ = loadOrCreateDeviceId(options_.dataDirectory, &error);
        // A failure is remembered as an empty identifier, so it is reported once and not tried
        // again in this run.
        if (!deviceId_) {
            report("no device identifier: " + error);
            deviceId_ = std::string();
        }
    }
    return *deviceId_;
}

// Only a failure is announced; share() gives a notice either way.
void DesktopHostServices::copyToClipboard(const std::string& text) {
    if (!options_.clipboard(text)) {
        notice("Could not copy to the clipboard");
    }
}

void DesktopHostServices::share(const std::string& text) {
    // The desktop has no share sheet: the text goes to the clipboard, ready to paste.
    notice(options_.clipboard(text) ? "Copied to the clipboard, ready to share"
                                    : "Could not copy the text to share to the clipboard");
}

void DesktopHostServices::openStorePage() {
    const std::string url = settings::kShareLink;
    // An opener given in the options replaces the desktop's own. If opening fails the notice
    // includes the address, so the player can still read it.
    const bool opened = options_.urlOpener ? options_.urlOpener(url) : openWithDesktop(url);
    if (!opened) {
        notice("Could not open " + url);
    }
}

// True means the opener process was started, not that a page appeared. The detailed error goes to
// stderr, and the caller adds the notice.
bool DesktopHostServices::openWithDesktop(const std::string& url) {
    std::string error;
    const std::optional<pid_t> child = spawnUrlOpener(url, &error);
    if (!child) {
        report(error);
        return false;
    }
    watchChild(*child);
    return true;
}

// Polled rather than waited for, so a long-lived opener never holds up shutdown; one still
// running then is left to the system when the process ends.
void DesktopHostServices::watchChild(pid_t child) {
    // Each job checks once and schedules the next from the timer's thread. An opener that exits
    // after 600 ms is found at the third check, at about 750 ms. The chain ends when the child is
    // reaped or the timer is destroyed.
    timer_->schedule(kReapInterval, [this, child] {
        if (!reapIfExited(child)) {
            watchChild(child);
        }
    });
}

// Without a handler the message goes to stderr, so problems before setNoticeHandler() still leave
// a trace.
void DesktopHostServices::notice(const std::string& message) const {
    if (handlers_->notice) {
        handlers_->notice(message);
    } else {
        report(message);
    }
}

// The caller owns the result and must keep it for as long as the game makes host calls, because
// destroying it removes the registrations.
std::unique_ptr<DesktopHostServices> registerDesktopHostServices(DesktopHostOptions options) {
    return std::make_unique<DesktopHostServices>(std::move(options));
}

}  // namespace vantorelle::desktop
