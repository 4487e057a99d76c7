#include "host/desktop/services/GameClock.h"

#include <utility>

namespace vantorelle::desktop {

namespace {

// Sums of frame intervals drift by a few ulps; a job due within this is due.
constexpr double kSlack = 1e-9;

}  // namespace

void GameClock::schedule(Duration delay, std::function<void()> job) {
    if (!job) {
        return;
    }
    const double due = now_ + std::chrono::duration<double>(delay).count();
    jobs_.emplace(due, std::move(job));
}

void GameClock::advance(double seconds) {
    if (seconds > 0) {
        now_ += seconds;
    }
    while (!jobs_.empty() && jobs_.begin()->first <= now_ + kSlack) {
        std::function<void()> job = std::move(jobs_.begin()->second);
        jobs_.erase(jobs_.begin());
        job();
    }
}

}  // namespace vantorelle::desktop
