#pragma once

// Measurements for the sound tests: the level of one frequency in a signal, without an FFT.

#include <cmath>
#include <numbers>
#include <vector>

namespace soundgen::test {

// Amplitude of the component at `hz` (a full-scale sine at hz gives about 1), by the
// Goertzel recurrence over the whole signal with a Hann window.
inline double amplitudeAt(const std::vector<double>& signal, double hz, double rate = 44100.0) {
    const double w = 2.0 * std::numbers::pi * hz / rate;
    const double coefficient = 2.0 * std::cos(w);
    const double n = static_cast<double>(signal.size());
    double s1 = 0.0;
    double s2 = 0.0;
    double windowSum = 0.0;
    for (std::size_t i = 0; i < signal.size(); ++i) {
        const double window = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / (n - 1.0));
        windowSum += window;
        const double s = signal[i] * window + coefficient * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    return 2.0 * std::sqrt(std::fmax(power, 0.0)) / windowSum;
}

inline double decibels(double ratio) {
    return 20.0 * std::log10(ratio);
}

}  // namespace soundgen::test
