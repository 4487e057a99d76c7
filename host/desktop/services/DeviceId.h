#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vantorelle::desktop {

// The file in the data directory that keeps the device identifier.
inline constexpr const char* kDeviceIdFile = "mobile-id";

// The device identifier kept in `directory`: 32 lowercase hex digits from the system's secure
// random generator, made (with the directory) on first use and read back on every later run.
// A file that holds no valid identifier is replaced. Nullopt, with the reason in `error`, when
// the file cannot be read or written: a file that exists but cannot be read is never replaced,
// so a passing fault does not change the device's identity.
std::optional<std::string> loadOrCreateDeviceId(const std::filesystem::path& directory,
                                                std::string* error);

}  // namespace vantorelle::desktop
