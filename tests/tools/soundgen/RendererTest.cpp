#include "tools/soundgen/Renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "tools/soundgen/Definition.h"
#include "tools/soundgen/DefinitionParser.h"
#include "tools/soundgen/Wav.h"

namespace soundgen {
namespace {

double peakOf(const Audio& audio) {
    double peak = 0.0;
    for (double sample : audio.samples) {
        peak = std::max(peak, std::fabs(sample));
    }
    return peak;
}

// Largest sample step inside channel 0, and the step from its last sample to its first.
struct Steps {
    double inside = 0.0;
    double seam = 0.0;
};

Steps stepsOf(const Audio& audio) {
    Steps steps;
    const std::size_t frames = audio.frames();
    for (std::size_t i = 1; i < frames; ++i) {
        steps.inside = std::max(steps.inside, std::fabs(audio.samples[i * audio.channels] -
                                                        audio.samples[(i - 1) * audio.channels]));
    }
    steps.seam = std::fabs(audio.samples[0] - audio.samples[(frames - 1) * audio.channels]);
    return steps;
}

TEST(SoundgenRenderer, NormalisesToThePeakAndLastsItsDuration) {
    const Audio audio = render(parseDefinition(R"({"duration": 0.25, "peak": -6,
        "voices": [{"pitch": 440, "length": 0.1, "level": 3}, {"pitch": 660, "length": 0.1}]})",
                                               "t"));
    EXPECT_EQ(audio.frames(), 11025u);
    EXPECT_NEAR(peakOf(audio), std::pow(10.0, -6.0 / 20.0), 1e-12);
}

TEST(SoundgenRenderer, OneShotEndsSilentEvenWhenItsTailIsCut) {
    // The note rings past the duration; the end must still come down to silence.
    const Audio audio = render(parseDefinition(
        R"({"duration": 0.1, "voices": [{"wave": "saw", "pitch": 300, "length": 1}]})", "t"));
    EXPECT_EQ(audio.samples.back(), 0.0);
    EXPECT_LT(stepsOf(audio).seam, 0.01);
}

TEST(SoundgenRenderer, SilenceIsAnError) {
    EXPECT_THROW(render(parseDefinition(
                     R"({"duration": 0.1, "voices": [{"pitch": 440, "level": 0}]})", "t")),
                 RenderError);
}

const char* kLoopText = R"({
    "duration": 0.5, "loop": true, "channels": 2, "seam_fade": 0,
    "reverb": { "decay": 1.0, "mix": 0.5 },
    "echo": { "delay": 0.07, "feedback": 0.5 },
    "voices": [
        { "wave": "triangle", "pitch": 330, "start": 0.3, "length": 0.4,
          "attack": 0.01, "sustain": 1, "release": 0.1 },
        { "wave": "sine", "pitch": 110, "start": 0, "length": 0.5,
          "attack": 0.2, "sustain": 1, "release": 0.2, "pan": 0.5 }
    ]})";

// A loop must sound exactly like the music played over and over: its notes' tails, the echo
// and the reverb that ring past the end come back in at the start. The last of eight
// repetitions played straight through (by then the reverb has filled up) is the reference.
TEST(SoundgenRenderer, LoopEqualsRepeatedPlaying) {
    constexpr int kCopies = 8;
    const Definition loop = parseDefinition(kLoopText, "t");
    Definition repeated = loop;
    repeated.loop = false;
    repeated.duration = kCopies * loop.duration;
    repeated.voices.clear();
    for (int copy = 0; copy < kCopies; ++copy) {
        for (Voice voice : loop.voices) {
            voice.start += copy * loop.duration;
            repeated.voices.push_back(voice);
        }
    }
    const Audio looped = render(loop);
    const Audio straight = render(repeated);
    const std::size_t period = looped.samples.size();
    const std::size_t last = (kCopies - 1) * period;
    const std::size_t compared = period - 400;  // before the one-shot's closing fade
    // Both are peak-normalised on their own: compare after matching their scale.
    double dot = 0.0;
    double norm = 0.0;
    for (std::size_t i = 0; i < compared; ++i) {
        dot += looped.samples[i] * straight.samples[last + i];
        norm += straight.samples[last + i] * straight.samples[last + i];
    }
    const double scale = dot / norm;
    double worst = 0.0;
    for (std::size_t i = 0; i < compared; ++i) {
        worst = std::max(worst, std::fabs(looped.samples[i] - scale * straight.samples[last + i]));
    }
    EXPECT_LT(worst, 1e-5);
    // And so it joins without a step even with no seam fade.
    const Steps steps = stepsOf(looped);
    EXPECT_LE(steps.seam, steps.inside);
    EXPECT_GT(std::fabs(looped.samples[0]), 0.01);  // the join is in sound, not silence
}

TEST(SoundgenRenderer, LoopSeamFadesBothEndsToSilence) {
    Definition loop = parseDefinition(kLoopText, "t");
    loop.seamFade = 0.02;
    const Audio audio = render(loop);
    EXPECT_EQ(audio.samples.front(), 0.0);
    EXPECT_EQ(audio.samples.back(), 0.0);
    const Steps steps = stepsOf(audio);
    EXPECT_LE(steps.seam, steps.inside);
}

// The same definition gives the same bytes; the hash pins them so a change in the synthesis
// (or a machine that computes differently) is noticed. Update it only for intended changes.
TEST(SoundgenRenderer, BytesAreFixedForAGivenDefinition) {
    const char* text = R"({
        "duration": 0.3, "channels": 2, "seed": 42, "peak": -3, "tempo": 600,
        "echo": { "delay": 0.05, "feedback": 0.4 },
        "reverb": { "decay": 0.5, "mix": 0.3 },
        "instruments": { "bell": { "fm": { "ratio": 3.5, "index": 2, "index_end": 0 } } },
        "voices": [
            { "wave": "square", "pitch": "A4", "pitch_end": "A3", "length": 0.1, "pan": -0.5,
              "filter": { "type": "lowpass", "cutoff": 4000, "cutoff_end": 500, "q": 2 } },
            { "wave": "noise", "start": 0.05, "length": 0.05, "unison": 2, "spread": 1,
              "filter": { "type": "bandpass", "cutoff": 3000 } },
            { "wave": "saw", "pitch": 220, "unison": 3, "detune": 20, "spread": 1.5,
              "vibrato": { "rate": 6, "depth": 30 }, "start": 0.1, "length": 0.1 }
        ],
        "tracks": [{ "instrument": "bell", "notes": [[0, 1, "C5 E5"], [1, 1, "G5", 0.5]] }]
    })";
    const std::vector<std::uint8_t> bytes = encodeWav(render(parseDefinition(text, "t")));
    EXPECT_EQ(bytes, encodeWav(render(parseDefinition(text, "t"))));
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (std::uint8_t byte : bytes) {
        hash = (hash ^ byte) * 1099511628211ull;
    }
    EXPECT_EQ(hash, 0xb43d8d8d15a779a2ull) << std::hex << hash;
}

}  // namespace
}  // namespace soundgen
