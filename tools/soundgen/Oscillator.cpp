#include "tools/soundgen/Oscillator.h"

#include <cmath>
#include <numbers>

namespace soundgen {
namespace {

// Residual of a unit step smoothed over one sample either side of the discontinuity at
// phase 0; t is the phase in cycles, dt the phase increment.
double stepResidual(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

double wrap(double phase) {
    return phase - std::floor(phase);
}

}  // namespace

double Oscillator::next(double increment, double phaseOffset) {
    const double t = phaseOffset == 0.0 ? phase_ : wrap(phase_ + phaseOffset);
    double value = 0.0;
    switch (wave_) {
        case Wave::Sine:
            value = std::sin(2.0 * std::numbers::pi * t);
            break;
        case Wave::Triangle:
            value = t < 0.5 ? 4.0 * t - 1.0 : 3.0 - 4.0 * t;
            break;
        case Wave::Square:
            value = (t < 0.5 ? 1.0 : -1.0) + stepResidual(t, increment) -
                    stepResidual(wrap(t + 0.5), increment);
            break;
        case Wave::Saw:
            value = 2.0 * t - 1.0 - stepResidual(t, increment);
            break;
        case Wave::Noise:
            value = noise_.next();
            break;
    }
    phase_ += increment;
    if (phase_ >= 1.0) {
        phase_ -= 1.0;
    }
    return value;
}

}  // namespace soundgen
