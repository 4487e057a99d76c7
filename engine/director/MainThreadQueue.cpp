/*
 * Passes callables between threads through one locked vector, which is emptied in a single swap so
 * that none of them runs under the lock.
 */
#include "engine/director/MainThreadQueue.h"

namespace engine {

void MainThreadQueue::push(std::function<void()> function) {
    if (!function) {
        return;
    }
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(function));
}

void MainThreadQueue::runPending() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(pending_);
    }
    for (auto& function : batch) {
        function();
    }
}

void MainThreadQueue::clear() {
    // Declared before the lock and so destroyed after it: the dropped callables are freed with the
    // mutex unlocked.
    std::vector<std::function<void()>> dropped;
    std::lock_guard lock(mutex_);
    dropped.swap(pending_);
}

bool MainThreadQueue::empty() const {
    std::lock_guard lock(mutex_);
    return pending_.empty();
}

}  // namespace engine
