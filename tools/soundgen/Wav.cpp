/*
 * Builds a complete WAV image in memory, header first and samples after, and separately puts
 * finished bytes on disk. Encoding touches no file.
 */
#include "tools/soundgen/Wav.h"

#include <cmath>
#include <fstream>
#include <stdexcept>
#include <string>

namespace soundgen {
namespace {

void putTag(std::vector<std::uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<std::uint8_t>(tag[i]));
    }
}

// Shifting puts the lowest byte first whatever the host's byte order: 0x1234 in two bytes becomes
// 34 12.
void putLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

}  // namespace

std::vector<std::uint8_t> encodeWav(const Audio& audio) {
    constexpr int kBytesPerSample = 2;
    const auto channels = static_cast<std::uint32_t>(audio.channels);
    const auto dataBytes = static_cast<std::uint32_t>(audio.frames() * channels * kBytesPerSample);

    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    putTag(out, "RIFF");
    // The RIFF size leaves out its own tag and size field: 44 header bytes less 8 is 36.
    putLe(out, 36 + dataBytes, 4);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    putLe(out, 16, 4);  // PCM format chunk size
    putLe(out, 1, 2);   // PCM
    putLe(out, channels, 2);
    putLe(out, kSampleRate, 4);
    putLe(out, kSampleRate * channels * kBytesPerSample, 4);
    putLe(out, channels * kBytesPerSample, 2);
    putLe(out, 8 * kBytesPerSample, 2);
    putTag(out, "data");
    putLe(out, dataBytes, 4);
    for (std::size_t i = 0; i < audio.frames() * channels; ++i) {
        double scaled = std::round(audio.samples[i] * 32767.0);
        // Clamp before the cast, since converting an out-of-range double to an integer is
        // undefined.
        scaled = std::fmax(-32767.0, std::fmin(32767.0, scaled));
        const auto value = static_cast<std::int16_t>(scaled);
        putLe(out, static_cast<std::uint16_t>(value), 2);
    }
    return out;
}

void writeFileAtomically(const std::filesystem::path& path,
                         const std::vector<std::uint8_t>& bytes) {
    std::filesystem::path temporary = path;
    // Staying in the target's directory lets the rename replace the name without copying data.
    temporary += ".tmp";
    {
        // The inner scope closes the file before it is renamed.
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file) {
            throw std::runtime_error("cannot open " + temporary.string() + " for writing");
        }
        file.write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        // Flushing hands over buffered bytes, so the check below sees a late failure such as a
        // full disk.
        file.flush();
        if (!file) {
            throw std::runtime_error("cannot write " + temporary.string());
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        // Reusing the error code discards a failed removal; the rename failure is what gets
        // reported.
        std::filesystem::remove(temporary, error);
        throw std::runtime_error("cannot rename " + temporary.string() + " to " + path.string());
    }
}

}  // namespace soundgen
