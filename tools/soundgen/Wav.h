#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "tools/soundgen/Audio.h"

namespace soundgen {

// 16-bit PCM RIFF/WAVE bytes. Samples are rounded to the nearest step and clamped to +-32767,
// so the output is symmetric and never wraps.
std::vector<std::uint8_t> encodeWav(const Audio& audio);

// Writes the bytes through a temporary file and a rename: a failed run never leaves a
// half-written file that a build would take as up to date. Throws std::runtime_error.
void writeFileAtomically(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

}  // namespace soundgen
