#pragma once

// The web host's answers to the game's host calls, registered in engine::HostRegistry as the
// desktop host registers its own: device id (kept in the data folder), version, the store page
// (a new tab), clipboard and share (the browser's share sheet where it has one, else the
// clipboard), simulated rewarded videos on the game's clock, ads as logged no-ops, no native ad.
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/desktop/services/GameClock.h"
#include "host/desktop/services/SimulatedVideos.h"

namespace vantorelle::web {

class WebHostServices {
public:
    using NoticeHandler = std::function<void(const std::string& message)>;
    using VideoProgressHandler = std::function<void(double remaining, double total)>;
    using ExitHandler = std::function<void()>;

    // Registers every host method. `dataDirectory` keeps the device identifier.
    WebHostServices(std::string dataDirectory, desktop::VideoOptions videos);
    ~WebHostServices();
    WebHostServices(const WebHostServices&) = delete;
    WebHostServices& operator=(const WebHostServices&) = delete;

    void setNoticeHandler(NoticeHandler handler) { notice_ = std::move(handler); }
    void setVideoProgressHandler(VideoProgressHandler handler) {
        videoProgress_ = std::move(handler);
    }
    void setExitHandler(ExitHandler handler) { exit_ = std::move(handler); }

    // Moves the game's clock on; due video work runs now.
    void advanceGameClock(double seconds) { clock_.advance(seconds); }

private:
    void registerMethods();
    std::string deviceId();
    void notice(const std::string& message) const;

    std::string dataDirectory_;
    std::optional<std::string> deviceId_;
    desktop::GameClock clock_;
    std::unique_ptr<desktop::SimulatedVideos> videos_;
    NoticeHandler notice_;
    VideoProgressHandler videoProgress_;
    ExitHandler exit_;
};

}  // namespace vantorelle::web
