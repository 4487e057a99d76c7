#pragma once

#include <cstdint>

#include "tools/soundgen/Random.h"

namespace soundgen {

enum class Wave { Sine, Triangle, Square, Saw, Noise };

// One oscillator with its own phase. Square and saw correct their steps with a two-sample
// polynomial band-limited step, so high notes do not fold back as inharmonic whine; the
// triangle needs no correction because its harmonics fall with the square of their number.
class Oscillator {
public:
    Oscillator(Wave wave, double startPhase, std::uint64_t noiseSeed)
        : wave_(wave), phase_(startPhase), noise_(noiseSeed) {}

    // Next sample for a frequency in cycles per sample (0 < increment < 0.5) and a phase
    // offset in cycles (phase modulation).
    double next(double increment, double phaseOffset = 0.0);

private:
    Wave wave_;
    double phase_;
    NoiseSource noise_;
};

}  // namespace soundgen
