#pragma once

// The server's log: one line per event on stderr (or a sink a test installs). Lines never carry
// secrets: no cipher key, no IDCode, no account or device id, no connection string.

#include <functional>
#include <string>
#include <string_view>

namespace vantorelle::server {

void logLine(std::string_view message);

// Replaces where lines go (the default writes to stderr); an empty sink restores the default.
void setLogSink(std::function<void(std::string_view)> sink);

}  // namespace vantorelle::server
