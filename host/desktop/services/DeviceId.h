#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vantorelle::desktop {

// The file in the data directory that keeps the device identifier, and its second copy, which
// also holds a checksum of it.
inline constexpr const char* kDeviceIdFile = "mobile-id";
inline constexpr const char* kDeviceIdCopyFile = "mobile-id.copy";

// The device identifier kept in `directory`: 32 lowercase hex digits from the system's secure
// random generator, made (with the directory) on first use and read back on every later run.
// Every info token depends on it, so it is kept twice: a damaged or missing file is restored
// from an intact copy, and a missing or damaged copy is rewritten from a valid file. Only when
// neither holds a valid identifier is a new one made, with a message on stderr and the old
// file kept as "mobile-id.damaged". Nullopt, with the reason in `error`, when a file cannot be
// read or written: a file that exists but cannot be read is never replaced, so a passing fault
// does not change the device's identity.
std::optional<std::string> loadOrCreateDeviceId(const std::filesystem::path& directory,
                                                std::string* error);

}  // namespace vantorelle::desktop
