/*
 * Writes a line to the installed sink or, without one, to stderr behind a UTC time. One mutex
 * covers both the sink and the writing, so lines from several threads do not mix and the sink is
 * not replaced while it runs. That mutex is held during the sink's call, so a sink must not call
 * logLine() or setLogSink().
 */
#include "server/app/Log.h"

#include <ctime>
#include <iostream>
#include <mutex>

namespace vantorelle::server {

namespace {

std::mutex& logMutex() {
    static std::mutex mutex;
    return mutex;
}

std::function<void(std::string_view)>& logSink() {
    static std::function<void(std::string_view)> sink;
    return sink;
}

std::string timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

}  // namespace

void logLine(std::string_view message) {
    std::lock_guard lock(logMutex());
    if (logSink()) {
        logSink()(message);
        return;
    }
    std::cerr << timestamp() << " vantorelle-server: " << message << '\n' << std::flush;
}

void setLogSink(std::function<void(std::string_view)> sink) {
    std::lock_guard lock(logMutex());
    logSink() = std::move(sink);
}

}  // namespace vantorelle::server
