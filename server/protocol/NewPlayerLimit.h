#pragma once

// How many new players one address may register a minute: "me" costs nothing for a device the
// server knows, so only registrations count. A fixed one-minute window per address.

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

namespace vantorelle::server {

class NewPlayerLimit {
public:
    using Clock = std::function<std::int64_t()>;  // whole seconds

    // `perMinute` 0 lets every registration through.
    explicit NewPlayerLimit(int perMinute, Clock clock = {});

    // Counts one registration for the address; false when its minute is used up. An empty
    // address (not known) is never limited.
    bool take(const std::string& address);

private:
    struct Window {
        std::int64_t minute = 0;
        int count = 0;
    };

    int perMinute_;
    Clock clock_;
    std::mutex mutex_;
    std::unordered_map<std::string, Window> windows_;
};

}  // namespace vantorelle::server
