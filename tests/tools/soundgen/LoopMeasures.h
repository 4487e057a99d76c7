#pragma once

// Measurements of a looping piece of music as a player hears it played over and over: levels of
// stretches that may run across the loop point, and how much of its energy lies below a
// frequency.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "WavReader.h"

namespace soundgen::test {

// The channels mixed to one (as a phone's single speaker plays them), full scale 1.0.
inline std::vector<double> monoOf(const WavFile& wav) {
    std::vector<double> mono(wav.frames());
    for (std::size_t i = 0; i < mono.size(); ++i) {
        double sum = 0.0;
        for (int c = 0; c < wav.channels; ++c) {
            sum += wav.samples[i * wav.channels + c];
        }
        mono[i] = sum / (32768.0 * wav.channels);
    }
    return mono;
}

// RMS level in dBFS of `count` samples from `from`, wrapping past the end to the start.
inline double loopLevelDb(const std::vector<double>& loop, std::size_t from, std::size_t count) {
    double sum = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const double s = loop[(from + i) % loop.size()];
        sum += s * s;
    }
    return 10.0 * std::log10(std::max(sum / static_cast<double>(count), 1e-12));
}

// How far the quietest `window` of the loop, at any position (the loop point included), falls
// below the loop's median window level, in dB (0 or negative).
inline double deepestDipDb(const std::vector<double>& loop, std::size_t window) {
    std::vector<double> levels;
    for (std::size_t from = 0; from < loop.size(); from += window / 4) {
        levels.push_back(loopLevelDb(loop, from, window));
    }
    std::vector<double> sorted = levels;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    return *std::min_element(levels.begin(), levels.end()) - sorted[sorted.size() / 2];
}

// The share of the signal's energy below `hz`, from Hann-windowed frames of 4096 samples: the
// DFT bins under `hz` (by the Goertzel recurrence, both signs of frequency) against the frame's
// whole energy (Parseval).
inline double energyShareBelow(const std::vector<double>& signal, double hz,
                               double rate = 44100.0) {
    constexpr std::size_t kFrame = 4096;
    const auto bins = static_cast<std::size_t>(std::ceil(hz * kFrame / rate));
    std::vector<double> window(kFrame);
    for (std::size_t i = 0; i < kFrame; ++i) {
        window[i] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / kFrame);
    }
    std::vector<double> frame(kFrame);
    double below = 0.0;
    double total = 0.0;
    for (std::size_t start = 0; start + kFrame <= signal.size(); start += kFrame) {
        double energy = 0.0;
        for (std::size_t i = 0; i < kFrame; ++i) {
            frame[i] = signal[start + i] * window[i];
            energy += frame[i] * frame[i];
        }
        total += energy * kFrame;
        for (std::size_t k = 0; k < bins; ++k) {
            const double coefficient = 2.0 * std::cos(2.0 * std::numbers::pi * k / kFrame);
            double s1 = 0.0;
            double s2 = 0.0;
            for (double x : frame) {
                const double s = x + coefficient * s1 - s2;
                s2 = s1;
                s1 = s;
            }
            const double power = std::fmax(s1 * s1 + s2 * s2 - coefficient * s1 * s2, 0.0);
            below += k == 0 ? power : 2.0 * power;
        }
    }
    return total > 0.0 ? below / total : 0.0;
}

}  // namespace soundgen::test
