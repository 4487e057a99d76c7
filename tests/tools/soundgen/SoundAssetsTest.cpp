// The shipped sounds in assets/sounds: each renders, fits its moment in the game and is the
// same every time.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <ostream>
#include <string>
#include <vector>

#include "LoopMeasures.h"
#include "Spectrum.h"
#include "WavReader.h"
#include "tools/soundgen/DefinitionParser.h"
#include "tools/soundgen/Renderer.h"
#include "tools/soundgen/Wav.h"

namespace soundgen {
namespace {

std::filesystem::path soundsDir() {
    const char* source = std::getenv("VANTORELLE_SOURCE_DIR");
    return std::filesystem::path(source ? source : ".") / "assets" / "sounds";
}

test::WavFile renderShipped(const std::string& name) {
    return test::parseWav(encodeWav(render(loadDefinition(soundsDir() / (name + ".json")))));
}

double seconds(const test::WavFile& wav) {
    return wav.frames() / 44100.0;
}

int peakOf(const test::WavFile& wav) {
    int peak = 0;
    for (std::int16_t sample : wav.samples) {
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
    }
    return peak;
}

struct Expected {
    const char* name;
    int channels;
    double minSeconds;
    double maxSeconds;
};

// Names the case in test listings.
void PrintTo(const Expected& expected, std::ostream* out) {
    *out << expected.name;
}

// How long each sound may last where the game plays it. The three tap sounds play many times
// a minute and must be over before the next tap; "hint" is followed by a tap sound about a
// fifth of a second later; "result" is the fanfare before the popup, which opens 1.25 s after.
const Expected kSounds[] = {
    {"black", 1, 0.05, 0.25}, {"white", 1, 0.05, 0.25},  {"blank", 1, 0.05, 0.25},
    {"click", 1, 0.02, 0.12}, {"check", 1, 0.2, 1.0},    {"hint", 1, 0.2, 1.0},
    {"result", 1, 1.0, 3.0},  {"coin_in", 1, 0.15, 0.8}, {"coin_out", 1, 0.15, 0.8},
    {"lottery", 1, 0.5, 3.0}, {"bgm", 2, 30.0, 60.0},
};

class ShippedSound : public testing::TestWithParam<Expected> {};

TEST_P(ShippedSound, IsValidWithinItsLengthUnclippedAndDeterministic) {
    const Expected& expected = GetParam();
    const test::WavFile wav = renderShipped(expected.name);
    ASSERT_TRUE(wav.valid) << wav.error;
    EXPECT_EQ(wav.sampleRate, 44100);
    EXPECT_EQ(wav.channels, expected.channels);
    EXPECT_GE(seconds(wav), expected.minSeconds);
    EXPECT_LE(seconds(wav), expected.maxSeconds);
    // Headroom for the encoder's overshoot: the peak stays at or below -1 dBFS, and the
    // sound is not so quiet that it would be lost.
    EXPECT_LE(peakOf(wav), static_cast<int>(32767 * std::pow(10.0, -1.0 / 20.0)));
    EXPECT_GE(peakOf(wav), static_cast<int>(32767 * std::pow(10.0, -20.0 / 20.0)));
    // Every sound starts and ends at silence: no click at either edge.
    for (int c = 0; c < wav.channels; ++c) {
        EXPECT_LT(std::abs(wav.samples[c]), 64) << "first sample, channel " << c;
        EXPECT_LT(std::abs(wav.samples[wav.samples.size() - wav.channels + c]), 64)
            << "last sample, channel " << c;
    }
    EXPECT_EQ(renderShipped(expected.name).samples, wav.samples);
}

INSTANTIATE_TEST_SUITE_P(Sounds, ShippedSound, testing::ValuesIn(kSounds),
                         [](const testing::TestParamInfo<Expected>& param) {
                             return std::string(param.param.name);
                         });

TEST(ShippedSounds, EveryFileInTheFolderIsAShippedSound) {
    // A definition that is not in the table is a sound nobody measured (or a misspelt name).
    for (const auto& entry : std::filesystem::directory_iterator(soundsDir())) {
        if (entry.path().extension() != ".json") {
            continue;
        }
        const std::string name = entry.path().stem().string();
        EXPECT_TRUE(std::any_of(std::begin(kSounds), std::end(kSounds), [&](const Expected& e) {
            return name == e.name;
        })) << name;
    }
}

// The loop point of the music: the step from the last sample to the first is no larger than
// a typical step inside.
TEST(ShippedSounds, BgmLoopJoinsCleanly) {
    const test::WavFile wav = renderShipped("bgm");
    ASSERT_TRUE(wav.valid) << wav.error;
    const std::size_t frames = wav.frames();
    for (int c = 0; c < wav.channels; ++c) {
        auto at = [&](std::size_t frame) {
            return static_cast<int>(wav.samples[frame * wav.channels + c]);
        };
        std::vector<int> steps;
        for (std::size_t i = 1; i < frames; ++i) {
            steps.push_back(std::abs(at(i) - at(i - 1)));
        }
        std::nth_element(steps.begin(), steps.begin() + steps.size() / 2, steps.end());
        const int median = steps[steps.size() / 2];
        EXPECT_LE(std::abs(at(0) - at(frames - 1)), median) << "channel " << c;
    }
}

// Played over and over, the music runs on: its end is as full as its start, and no stretch of
// it, across the loop point included, falls into a lull a listener hears as a pause.
TEST(ShippedSounds, BgmRunsOnAcrossItsLoopWithoutALull) {
    const test::WavFile wav = renderShipped("bgm");
    ASSERT_TRUE(wav.valid) << wav.error;
    const std::vector<double> loop = test::monoOf(wav);
    const auto seconds = [](double s) { return static_cast<std::size_t>(s * 44100); };
    const double start = test::loopLevelDb(loop, 0, seconds(1.5));
    const double end = test::loopLevelDb(loop, loop.size() - seconds(1.5), seconds(1.5));
    const double dip = test::deepestDipDb(loop, seconds(0.25));
    std::cout << "bgm: first 1.5 s " << start << " dBFS, last 1.5 s " << end
              << " dBFS, deepest 0.25 s dip " << dip << " dB below the median\n";
    EXPECT_NEAR(end, start, 3.0);
    EXPECT_GT(dip, -10.0);
}

// Phone speakers play little below 300 Hz: most of the music's energy lies above, so the
// melody and harmony are what a phone plays and the bass is heard through its overtones.
TEST(ShippedSounds, BgmWeightLiesWhereSmallSpeakersPlay) {
    const test::WavFile wav = renderShipped("bgm");
    ASSERT_TRUE(wav.valid) << wav.error;
    const double share = test::energyShareBelow(test::monoOf(wav), 300.0);
    std::cout << "bgm: " << 100.0 * share << "% of the energy below 300 Hz\n";
    EXPECT_LT(share, 0.3);
}

// The three tap sounds and the click follow each other constantly; each must be told apart
// at once. Their spectra (levels in third-octave steps) must differ clearly.
TEST(ShippedSounds, TapSoundsAreDistinct) {
    const char* names[] = {"black", "white", "blank", "click"};
    std::vector<std::vector<double>> profiles;
    for (const char* name : names) {
        const test::WavFile wav = renderShipped(name);
        std::vector<double> signal(wav.samples.begin(), wav.samples.end());
        std::vector<double> profile;
        for (double hz = 200.0; hz < 12000.0; hz *= std::pow(2.0, 1.0 / 3.0)) {
            profile.push_back(test::amplitudeAt(signal, hz));
        }
        profiles.push_back(profile);
    }
    for (std::size_t a = 0; a < profiles.size(); ++a) {
        for (std::size_t b = a + 1; b < profiles.size(); ++b) {
            double dot = 0.0, na = 0.0, nb = 0.0;
            for (std::size_t k = 0; k < profiles[a].size(); ++k) {
                dot += profiles[a][k] * profiles[b][k];
                na += profiles[a][k] * profiles[a][k];
                nb += profiles[b][k] * profiles[b][k];
            }
            EXPECT_LT(dot / std::sqrt(na * nb), 0.6) << names[a] << " and " << names[b];
        }
    }
}

}  // namespace
}  // namespace soundgen
