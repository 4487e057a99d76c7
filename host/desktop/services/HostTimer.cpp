/*
 * Runs queued jobs on one thread, from a map ordered by due time. schedule() adds a job under the
 * mutex and wakes the thread; run() sleeps until the earliest is due, takes it out and calls it.
 * The mutex guards the map and both flags, which waitUntilIdle() reads to learn that nothing is
 * queued or running.
 */
#include "host/desktop/services/HostTimer.h"

#include <utility>

namespace vantorelle::desktop {

// thread_ is declared last in the class, so the mutex, conditions and flags exist before run()
// uses them.
HostTimer::HostTimer() : thread_([this] { run(); }) {}

HostTimer::~HostTimer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    // Joined without the lock, since run() must take the mutex to see stopping_; a job already
    // running finishes first.
    thread_.join();
}

void HostTimer::schedule(Clock::duration delay, std::function<void()> job) {
    if (!job) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        if (stopping_) {
            return;
        }
        // A multimap inserts equal keys after the ones already there: scheduling order holds.
        jobs_.emplace(Clock::now() + delay, std::move(job));
    }
    wake_.notify_all();
}

void HostTimer::waitUntilIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return stopping_ || (jobs_.empty() && !busy_); });
}

void HostTimer::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (jobs_.empty()) {
            idle_.notify_all();
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            continue;
        }
        const auto due = jobs_.begin()->first;
        if (Clock::now() < due) {
            // Woken early by a newer, sooner job or by the destructor: look again.
            wake_.wait_until(lock, due);
            continue;
        }
        std::function<void()> job = std::move(jobs_.begin()->second);
        jobs_.erase(jobs_.begin());
        // busy_ keeps waiters from seeing an empty map as idle while the job runs. The lock is
        // dropped so that the job itself can call schedule().
        busy_ = true;
        lock.unlock();
        job();
        lock.lock();
        busy_ = false;
    }
    idle_.notify_all();
}

}  // namespace vantorelle::desktop
