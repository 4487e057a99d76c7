#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "host/desktop/services/JobClock.h"

namespace vantorelle::desktop {

// The desktop host's own thread, standing in for a phone host's ad threads: jobs run on it at
// their due time, jobs due at the same time in the order they were scheduled. The destructor
// drops what has not run yet and joins the thread.
class HostTimer : public JobClock {
public:
    using Clock = std::chrono::steady_clock;

    HostTimer();
    ~HostTimer() override;
    HostTimer(const HostTimer&) = delete;
    HostTimer& operator=(const HostTimer&) = delete;

    // From any thread, jobs included.
    void schedule(Clock::duration delay, std::function<void()> job) override;
    // Blocks until no job is waiting or running (jobs scheduled by jobs included). Not from a job.
    void waitUntilIdle();

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::multimap<Clock::time_point, std::function<void()>> jobs_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace vantorelle::desktop
