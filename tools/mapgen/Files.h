#pragma once

// Whole-file reading and atomic writing (a temporary file beside the target, then a rename),
// so an interrupted build never leaves a truncated output that looks up to date.

#include <optional>
#include <string>

namespace vantorelle::mapgen {

// The file's bytes; nothing, with the reason in `error`, when it cannot be read.
std::optional<std::string> readFile(const std::string& path, std::string& error);

// False, with the reason in `error`, when the file cannot be written.
bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string& error);

}  // namespace vantorelle::mapgen
