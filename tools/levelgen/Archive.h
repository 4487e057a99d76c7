#pragma once

// The level archive: a ZIP file with one stored (uncompressed) member "data/N.bin" per level,
// numbered from 1, holding the level text's raw ciphertext. Member times are fixed, so the same
// levels and key always give the same bytes.

#include <string>
#include <string_view>
#include <vector>

namespace vantorelle::levelgen {

// Writes the archive of `levels` to `path` (through a temporary file, so a failure leaves no
// partial archive). False with `error` set when it cannot be written.
bool writeLevelArchive(const std::vector<std::string>& levels, std::string_view key,
                       const std::string& path, std::string& error);

// The key setting from a key file: its text without a trailing line break. False with `error`
// set when the file cannot be read or the key is not 22 characters.
bool readKeyFile(const std::string& path, std::string& key, std::string& error);

}  // namespace vantorelle::levelgen
