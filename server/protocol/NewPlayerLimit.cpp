/*
 * Counts registrations per address within a clock minute, under one mutex, and refuses once the
 * count reaches the limit.
 */
#include "server/protocol/NewPlayerLimit.h"

#include <ctime>

namespace vantorelle::server {

namespace {

// Above this many addresses the windows of earlier minutes are dropped.
constexpr std::size_t kPruneAbove = 100000;

}  // namespace

NewPlayerLimit::NewPlayerLimit(int perMinute, Clock clock)
    : perMinute_(perMinute), clock_(std::move(clock)) {
    if (!clock_) {
        clock_ = [] { return static_cast<std::int64_t>(std::time(nullptr)); };
    }
}

bool NewPlayerLimit::take(const std::string& address) {
    if (perMinute_ <= 0 || address.empty()) {
        return true;
    }
    std::int64_t minute = clock_() / 60;
    std::lock_guard lock(mutex_);
    // Only windows of other minutes go; they would restart at zero anyway, so no current count is
    // lost.
    if (windows_.size() > kPruneAbove) {
        std::erase_if(windows_,
                      [minute](const auto& entry) { return entry.second.minute != minute; });
    }
    Window& window = windows_[address];
    // Second 119 is minute 1 and second 120 minute 2, so the count restarts there.
    if (window.minute != minute) {
        window = {minute, 0};
    }
    if (window.count >= perMinute_) {
        return false;
    }
    ++window.count;
    return true;
}

}  // namespace vantorelle::server
