#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <string>

#include "host/desktop/services/HostTimer.h"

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
};

// Rewarded videos as a phone host plays them, simulated on the host thread: "videoLoad" makes
// one ready after the load delay and reports "videoReady"; "videoShow" plays the ready one for
// the duration, reporting the countdown, and then reports "videoReward". One video at a time;
// a load asked for while one plays starts when it ends. Host methods come on the main thread,
// reports go out on the timer's thread.
class SimulatedVideos {
public:
    // Seconds left and in all; called on the timer's thread, last with 0 left when it ends.
    using ProgressSink = std::function<void(double remaining, double total)>;

    // The timer must outlive this object's jobs: destroy it first.
    SimulatedVideos(const VideoOptions& options, HostTimer& timer, ProgressSink progress);

    void load();
    // "1" while a video is ready, else "0".
    std::string isReady();
    void show();

private:
    enum class State { Idle, Loading, Ready, Playing };

    void becomeReady();
    void finishPlaying();

    const VideoOptions options_;
    HostTimer& timer_;
    ProgressSink progress_;

    std::mutex mutex_;
    State state_ = State::Idle;
    bool loadWhenDone_ = false;
};

}  // namespace vantorelle::desktop
