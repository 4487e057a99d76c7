/*
 * Turns the bytes of a WAV file into a WavFile, accepting just one layout: a 44-byte header
 * followed by the samples. The checks run from the outside in, and the first that fails returns
 * with error set and valid still false. Samples are decoded after the last check, so callers must
 * look at valid before using them.
 */
#pragma once

// A strict reader of the 16-bit PCM WAV files soundgen writes, independent of the writer, so
// the tests check the bytes a player will see.

#include <cstdint>
#include <string>
#include <vector>

namespace soundgen::test {

struct WavFile {
    bool valid = false;
    std::string error;
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    std::vector<std::int16_t> samples;  // interleaved

    // A file rejected before its format was read has 0 channels; the guard avoids dividing by
    // that.
    std::size_t frames() const { return channels > 0 ? samples.size() / channels : 0; }
};

inline WavFile parseWav(const std::vector<std::uint8_t>& bytes) {
    WavFile wav;
    auto u32 = [&](std::size_t at) {
        // Widened to unsigned before shifting: a plain byte promotes to int, where a top byte of
        // 128 or more would reach the sign bit.
        return static_cast<std::uint32_t>(bytes[at]) |
               static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
               static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
               static_cast<std::uint32_t>(bytes[at + 3]) << 24;
    };
    auto u16 = [&](std::size_t at) {
        return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
    };
    auto tag = [&](std::size_t at) {
        return std::string(bytes.begin() + at, bytes.begin() + at + 4);
    };
    // Must come first: the header reads below use fixed offsets up to byte 43 without checking
    // them.
    if (bytes.size() < 44) {
        wav.error = "shorter than a header";
        return wav;
    }
    if (tag(0) != "RIFF" || tag(8) != "WAVE" || tag(12) != "fmt " || tag(36) != "data") {
        wav.error = "not a canonical RIFF/WAVE file";
        return wav;
    }
    if (u32(4) != bytes.size() - 8) {
        wav.error = "RIFF size does not match the file";
        return wav;
    }
    if (u32(16) != 16 || u16(20) != 1) {
        wav.error = "not plain PCM";
        return wav;
    }
    wav.channels = u16(22);
    wav.sampleRate = static_cast<int>(u32(24));
    wav.bitsPerSample = u16(34);
    const std::uint32_t blockAlign = u16(32);
    if (wav.channels < 1 || wav.bitsPerSample != 16 || blockAlign != 2u * wav.channels ||
        u32(28) != static_cast<std::uint32_t>(wav.sampleRate) * blockAlign) {
        wav.error = "inconsistent format fields";
        return wav;
    }
    const std::uint32_t dataBytes = u32(40);
    // blockAlign is at least 2 here, because the check above ties it to a channel count of 1 or
    // more. Whole frames also mean an even byte count, so the loop below never reads past the end.
    if (dataBytes != bytes.size() - 44 || dataBytes % blockAlign != 0) {
        wav.error = "data size does not match the file";
        return wav;
    }
    for (std::size_t at = 44; at < bytes.size(); at += 2) {
        wav.samples.push_back(static_cast<std::int16_t>(u16(at)));
    }
    wav.valid = true;
    return wav;
}

}  // namespace soundgen::test
