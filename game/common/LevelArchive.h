#pragma once

// The writable copy of the level archive. Members are read from a file path, so the archive
// that ships with the app is copied beside the saves. The copy is kept from run to run, but a
// copy that is missing, damaged or from another build would hide every level (or mix a new map
// with old levels), so it is checked against the shipped archive: the shipped archive's size
// and SHA-256 are recorded beside the copy ("data.bin.stamp") and the copy is replaced when they
// no longer match, when its own size differs, or when a member cannot be read from it.

#include <string>

namespace vantorelle::level_archive {

inline constexpr const char* kArchiveName = "data.bin";
inline constexpr const char* kStampSuffix = ".stamp";

// The path of the copy, made or replaced first when needed ("" when there is no shipped
// archive and no copy). `replace` forces a fresh copy from the shipped archive.
std::string readableCopy(bool replace = false);

// The bytes of one member of the copy; a member that cannot be read is read once more from a
// fresh copy, so a damaged copy heals itself. "" when the member does not exist.
std::string member(const std::string& name);

}  // namespace vantorelle::level_archive
