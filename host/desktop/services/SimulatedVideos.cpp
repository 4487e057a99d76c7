/*
 * Moves one video through Idle, Loading, Ready and Playing, then back to Idle. load() and show()
 * start a phase and queue jobs on the clock; becomeReady() and finishPlaying() end it there and
 * report to the game. The mutex guards the state and the pending load, and is released before
 * reports go out, so a report may call back into this object.
 */
#include "host/desktop/services/SimulatedVideos.h"

#include <utility>

#include "game/bridge/NativeCallbacks.h"

namespace vantorelle::desktop {

namespace {

double seconds(std::chrono::milliseconds duration) {
    return std::chrono::duration<double>(duration).count();
}

}  // namespace

SimulatedVideos::SimulatedVideos(const VideoOptions& options, JobClock& timer,
                                 ProgressSink progress)
    : options_(options), timer_(timer), progress_(std::move(progress)) {}

void SimulatedVideos::load() {
    if (!options_.enabled) {
        return;
    }
    std::lock_guard lock(mutex_);
    if (state_ == State::Playing) {
        loadWhenDone_ = true;
        return;
    }
    if (state_ != State::Idle) {
        return;  // already loading or ready
    }
    state_ = State::Loading;
    // Queued with mutex_ held, which relies on schedule() not running the job at once:
    // becomeReady() takes the same mutex.
    timer_.schedule(options_.loadDelay, [this] { becomeReady(); });
}

std::string SimulatedVideos::isReady() {
    std::lock_guard lock(mutex_);
    return options_.enabled && state_ == State::Ready ? "1" : "0";
}

bool SimulatedVideos::isPlaying() {
    std::lock_guard lock(mutex_);
    return state_ == State::Playing;
}

void SimulatedVideos::show() {
    std::lock_guard lock(mutex_);
    if (!options_.enabled || state_ != State::Ready) {
        return;  // nothing to play, as on a phone without a loaded video
    }
    state_ = State::Playing;
    // A step of zero or less would keep the loop below from ending, so the whole duration is used:
    // one report, at the start.
    const auto step = options_.progressStep.count() > 0 ? options_.progressStep : options_.duration;
    const double total = seconds(options_.duration);
    // With 5000 ms and a step of 100 ms this queues 50 reports, from 5.0 s left at 0 ms to 0.1 s
    // left at 4900 ms; finishPlaying() sends the final 0.
    for (auto at = std::chrono::milliseconds::zero(); at < options_.duration; at += step) {
        const double remaining = total - seconds(at);
        timer_.schedule(at, [this, remaining, total] {
            if (progress_) {
                progress_(remaining, total);
            }
        });
    }
    timer_.schedule(options_.duration, [this] { finishPlaying(); });
}

void SimulatedVideos::becomeReady() {
    {
        std::lock_guard lock(mutex_);
        if (state_ != State::Loading) {
            return;
        }
        state_ = State::Ready;
    }
    nativeVideoReady();
}

void SimulatedVideos::finishPlaying() {
    bool loadAgain = false;
    {
        std::lock_guard lock(mutex_);
        state_ = State::Idle;
        loadAgain = std::exchange(loadWhenDone_, false);
    }
    if (progress_) {
        progress_(0, seconds(options_.duration));
    }
    nativeVideoReward();
    // load() locks mutex_ itself, so it is called outside the block above, once the state is Idle.
    if (loadAgain) {
        load();
    }
}

}  // namespace vantorelle::desktop
