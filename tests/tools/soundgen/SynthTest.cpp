/*
 * Tests the building blocks of a voice on their own: envelope, oscillator, noise source and
 * filter. Envelope levels are compared directly with tables of expected values, while waves and
 * filters are judged by their spectrum. For that, tone produces a signal and amplitudeAt measures
 * one frequency in it. The filter test feeds the same sine through a biquad first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Spectrum.h"
#include "tools/soundgen/Biquad.h"
#include "tools/soundgen/Envelope.h"
#include "tools/soundgen/Oscillator.h"
#include "tools/soundgen/Random.h"

namespace soundgen {
namespace {

using test::amplitudeAt;
using test::decibels;

std::vector<double> tone(Wave wave, double hz, std::size_t frames = 8192) {
    Oscillator oscillator(wave, 0.0, 1);
    std::vector<double> out(frames);
    for (double& sample : out) {
        // The argument is the share of a cycle to advance per sample: 441 Hz gives 0.01, so one
        // cycle takes 100 samples.
        sample = oscillator.next(hz / 44100.0);
    }
    return out;
}

// The release falls as a cube: at gate 1.0 and t 1.2, half of the 0.4 s release is left, so the
// level is the sustain 0.5 times 0.5 cubed, or 0.0625.
TEST(SoundgenEnvelope, StartsAndEndsSilentAndFollowsItsStages) {
    const Adsr envelope{0.1, 0.2, 0.5, 0.4};
    const struct {
        double gate;
        double t;
        double level;
    } cases[] = {
        {1.0, -0.1, 0.0},
        {1.0, 0.0, 0.0},
        {1.0, 0.05, 0.5},
        {1.0, 0.1, 1.0},
        {1.0, 0.3, 0.5},
        {1.0, 0.9, 0.5},
        {1.0, 1.2, 0.5 * 0.125},
        {1.0, 1.4, 0.0},
        {1.0, 5.0, 0.0},
        // Released during the attack: the release starts from the level reached.
        {0.05, 0.05, 0.5},
        {0.05, 0.25, 0.5 * 0.125},
        {0.05, 0.45, 0.0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(envelopeLevel(envelope, c.gate, c.t), c.level, 1e-9)
            << "gate " << c.gate << " t " << c.t;
    }
}

TEST(SoundgenEnvelope, NeverJumps) {
    // Whatever the gate, consecutive samples differ by little: no clicks at stage changes.
    const Adsr envelope{0.002, 0.05, 0.3, 0.01};
    // The gates end in the attack, at its peak, in the decay and in the sustain, so the release is
    // entered from each stage. The steepest stage is the 0.002 s attack, about 88 samples or 0.011
    // per sample, well under the 0.03 limit.
    for (double gate : {0.001, 0.002, 0.03, 0.2}) {
        double previous = 0.0;
        for (int i = 0; i < 44100 / 2; ++i) {
            const double level = envelopeLevel(envelope, gate, i / 44100.0);
            EXPECT_LT(std::fabs(level - previous), 0.03) << "gate " << gate << " sample " << i;
            previous = level;
        }
    }
}

TEST(SoundgenOscillator, EveryWaveHasItsFundamentalAtFullScale) {
    // Fundamental of a unit square is 4/pi, of a saw 2/pi, of a triangle 8/pi^2.
    const struct {
        Wave wave;
        double fundamental;
    } cases[] = {{Wave::Sine, 1.0},
                 {Wave::Square, 4.0 / std::numbers::pi},
                 {Wave::Saw, 2.0 / std::numbers::pi},
                 {Wave::Triangle, 8.0 / (std::numbers::pi * std::numbers::pi)}};
    for (const auto& c : cases) {
        const std::vector<double> out = tone(c.wave, 441.0);
        EXPECT_NEAR(amplitudeAt(out, 441.0), c.fundamental, 0.02) << static_cast<int>(c.wave);
        for (double sample : out) {
            ASSERT_LE(std::fabs(sample), 1.1);
        }
    }
}

TEST(SoundgenOscillator, SquareAndSawAreBandLimited) {
    // A 4 kHz square's 7th harmonic (28 kHz) would fold back to 16.1 kHz; a naive square
    // has it at -17 dB. The smoothed steps must keep such folded partials far lower.
    for (Wave wave : {Wave::Square, Wave::Saw}) {
        const std::vector<double> out = tone(wave, 4000.0);
        const double fundamental = amplitudeAt(out, 4000.0);
        // The second value is -8100. amplitudeAt uses the frequency only through a cosine, so this
        // measures 8100 Hz, where the 9th harmonic (36 kHz) folds. Neither alias falls on a
        // multiple of 4 kHz, so real harmonics are not mistaken for folded ones.
        for (double alias : {44100.0 - 7 * 4000.0, 9 * 4000.0 - 44100.0}) {
            EXPECT_LT(decibels(amplitudeAt(out, alias) / fundamental), -30.0)
                << static_cast<int>(wave) << " alias at " << alias;
        }
    }
}

TEST(SoundgenNoise, SameSeedSameSequenceOtherSeedOther) {
    NoiseSource a(7);
    NoiseSource b(7);
    NoiseSource c(8);
    double sum = 0.0;
    int differ = 0;
    for (int i = 0; i < 10000; ++i) {
        const double x = a.next();
        ASSERT_EQ(x, b.next());
        ASSERT_GE(x, -1.0);
        ASSERT_LT(x, 1.0);
        differ += x != c.next();
        sum += x;
    }
    // Up to nine chance matches between the two seeds are tolerated.
    EXPECT_GT(differ, 9990);
    EXPECT_NEAR(sum / 10000.0, 0.0, 0.03);
}

TEST(SoundgenBiquad, PassesAndStopsWhereItShould) {
    const struct {
        FilterType type;
        double cutoff;
        double pass;
        double stop;
    } cases[] = {{FilterType::Lowpass, 1000.0, 200.0, 8000.0},
                 {FilterType::Highpass, 2000.0, 10000.0, 200.0},
                 {FilterType::Bandpass, 2000.0, 2000.0, 100.0}};
    for (const auto& c : cases) {
        auto filtered = [&](double hz) {
            // A new filter for each frequency, so no state left from the previous tone leaks into
            // this measurement. The input sine has an amplitude of about 1, so the output
            // amplitude is the gain itself.
            Biquad biquad;
            biquad.configure(c.type, c.cutoff, 0.7071, 44100.0);
            std::vector<double> out = tone(Wave::Sine, hz, 16384);
            for (double& sample : out) {
                sample = biquad.process(sample);
            }
            return amplitudeAt(out, hz);
        };
        EXPECT_GT(decibels(filtered(c.pass)), -3.5) << static_cast<int>(c.type);
        EXPECT_LT(decibels(filtered(c.stop)), -20.0) << static_cast<int>(c.type);
    }
}

}  // namespace
}  // namespace soundgen
