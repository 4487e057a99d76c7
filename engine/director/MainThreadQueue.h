#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

// Callables handed over from any thread, run on the main thread in the order they were queued.
class MainThreadQueue {
public:
    void push(std::function<void()> function);
    // Runs what was queued before this call; callables queued meanwhile wait for the next.
    void runPending();
    void clear();
    bool empty() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
};

}  // namespace engine
