#pragma once

#include <functional>
#include <map>

#include "host/desktop/services/JobClock.h"

namespace vantorelle::desktop {

// Host work on the game's clock: a job runs on the main thread when advance() has moved the
// clock to its due time, jobs due together in the order they were scheduled (also jobs that
// jobs schedule). Offscreen runs advance it by whole frames, so a scripted session that waits
// for a rewarded video repeats exactly, however fast the machine draws. Main thread only.
class GameClock : public JobClock {
public:
    void schedule(Duration delay, std::function<void()> job) override;
    void advance(double seconds);
    double now() const { return now_; }
    bool idle() const { return jobs_.empty(); }

private:
    double now_ = 0;
    std::multimap<double, std::function<void()>> jobs_;
};

}  // namespace vantorelle::desktop
