/*
 * Tests the way from samples to a file on disk. The first two tests encode an Audio and read it
 * back with parseWav, checking the header fields and the conversion to 16 bits. The last one skips
 * encoding and writes three arbitrary bytes, since writeFileAtomically does not depend on their
 * meaning.
 */
#include "tools/soundgen/Wav.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "WavReader.h"

namespace soundgen {
namespace {

TEST(SoundgenWav, HeaderDescribesTheSamples) {
    for (int channels : {1, 2}) {
        Audio audio;
        audio.channels = channels;
        audio.samples.assign(static_cast<std::size_t>(441 * channels), 0.25);
        const std::vector<std::uint8_t> bytes = encodeWav(audio);
        const test::WavFile wav = test::parseWav(bytes);
        ASSERT_TRUE(wav.valid) << wav.error;
        EXPECT_EQ(wav.channels, channels);
        EXPECT_EQ(wav.sampleRate, 44100);
        EXPECT_EQ(wav.bitsPerSample, 16);
        EXPECT_EQ(wav.samples.size(), audio.samples.size());
        EXPECT_EQ(bytes.size(), 44u + 2u * audio.samples.size());
    }
}

TEST(SoundgenWav, RoundsAndNeverWraps) {
    Audio audio;
    audio.samples = {0.0, 0.5, -0.5, 1.0, -1.0, 1.7, -3.0, 1.0 / 32767.0 * 0.49};
    const test::WavFile wav = test::parseWav(encodeWav(audio));
    ASSERT_TRUE(wav.valid) << wav.error;
    // Full scale is 32767 both ways: 0.5 becomes 16383.5 and rounds away from zero to 16384, 1.7
    // and -3.0 are clamped, and 0.49 of one step rounds to 0.
    const std::vector<std::int16_t> expected = {0, 16384, -16384, 32767, -32767, 32767, -32767, 0};
    EXPECT_EQ(wav.samples, expected);
}

TEST(SoundgenWav, WritesAtomicallyAndReportsFailure) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("soundgen_wav_" + std::to_string(::getpid()));
    // The process id in the name keeps test processes running at the same time out of each other's
    // files.
    std::filesystem::create_directories(dir);
    const std::vector<std::uint8_t> bytes = {1, 2, 3};
    writeFileAtomically(dir / "out.wav", bytes);
    std::ifstream file(dir / "out.wav", std::ios::binary);
    const std::vector<char> read((std::istreambuf_iterator<char>(file)), {});
    EXPECT_EQ(read, (std::vector<char>{1, 2, 3}));
    EXPECT_FALSE(std::filesystem::exists(dir / "out.wav.tmp"));
    // The parent directory does not exist, which forces the write to fail.
    EXPECT_THROW(writeFileAtomically(dir / "missing" / "out.wav", bytes), std::runtime_error);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace soundgen
