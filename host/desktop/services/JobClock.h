#pragma once

#include <chrono>
#include <functional>

namespace vantorelle::desktop {

// What simulated host work waits on: the host thread's wall clock (HostTimer) or the game's
// frame clock (GameClock).
class JobClock {
public:
    using Duration = std::chrono::steady_clock::duration;

    virtual ~JobClock() = default;
    // Runs `job` once `delay` has passed on this clock.
    virtual void schedule(Duration delay, std::function<void()> job) = 0;
};

}  // namespace vantorelle::desktop
