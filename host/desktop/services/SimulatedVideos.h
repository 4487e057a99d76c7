#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <string>

#include "host/desktop/services/JobClock.h"

namespace vantorelle::desktop {

struct VideoOptions {
    // Off: no video is ever ready and showing does nothing (the host protocol has no "not
    // watched" report).
    bool enabled = true;
    // From "videoLoad" to the video being ready.
    std::chrono::milliseconds loadDelay{1500};
    // How long a simulated video plays.
    std::chrono::milliseconds duration{5000};
    // How often the countdown is reported while one plays.
    std::chrono::milliseconds progressStep{100};
    // On the game's clock (DesktopHostServices::advanceGameClock) instead of the host thread's
    // wall clock: loading and playing then take game time, and every report comes on the main
    // thread as the clock moves.
    bool gameClock = false;
};

// Rewarded videos as a phone host plays them, simulated on a clock of the host's: "videoLoad"
// makes one ready after the load delay and reports "videoReady"; "videoShow" plays the ready one
// for the duration, reporting the countdown, and then reports "videoReward". One video at a
// time; a load asked for while one plays starts when it ends. Host methods come on the main
// thread, reports go out on the clock's (the host thread, or the main thread for the game's).
class SimulatedVideos {
public:
    // Seconds left and in all; called on the clock's thread, first with all of it left when the
    // video starts, last with 0 left when it ends, just before the reward is reported.
    using ProgressSink = std::function<void(double remaining, double total)>;

    // The clock must outlive this object's jobs: destroy it first.
    SimulatedVideos(const VideoOptions& options, JobClock& clock, ProgressSink progress);

    void load();
    // "1" while a video is ready, else "0".
    std::string isReady();
    bool isPlaying();
    void show();

private:
    enum class State { Idle, Loading, Ready, Playing };

    void becomeReady();
    void finishPlaying();

    const VideoOptions options_;
    JobClock& timer_;
    ProgressSink progress_;

    std::mutex mutex_;
    State state_ = State::Idle;
    bool loadWhenDone_ = false;
};

}  // namespace vantorelle::desktop
