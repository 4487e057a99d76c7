/*
 * Filters a signal one sample at a time. configure turns the type, cutoff and q into coefficients
 * already divided by a0, and process applies them to the last two inputs and outputs. configure
 * leaves that history alone, so it may run between samples. With type None, process returns its
 * input and does not update the history.
 */
#include "tools/soundgen/Biquad.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace soundgen {

void Biquad::configure(FilterType type, double cutoff, double q, double sampleRate) {
    type_ = type;
    if (type == FilterType::None) {
        return;
    }
    // The clamp keeps the angle below pi: at 44100 Hz the cutoff stops at 21609 Hz.
    const double w0 =
        2.0 * std::numbers::pi * std::clamp(cutoff, 10.0, 0.49 * sampleRate) / sampleRate;
    const double cosW = std::cos(w0);
    const double alpha = std::sin(w0) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    switch (type) {
        case FilterType::Lowpass:
            b0_ = (1.0 - cosW) / 2.0 / a0;
            b1_ = (1.0 - cosW) / a0;
            b2_ = b0_;
            break;
        case FilterType::Highpass:
            b0_ = (1.0 + cosW) / 2.0 / a0;
            b1_ = -(1.0 + cosW) / a0;
            b2_ = b0_;
            break;
        case FilterType::Bandpass:  // peak gain 1 at the centre frequency
            b0_ = alpha / a0;
            b1_ = 0.0;
            b2_ = -alpha / a0;
            break;
        case FilterType::None:
            break;
    }
    a1_ = -2.0 * cosW / a0;
    a2_ = (1.0 - alpha) / a0;
}

double Biquad::process(double x) {
    if (type_ == FilterType::None) {
        return x;
    }
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    // The older values must move first, or they would be overwritten before they are saved.
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
}

}  // namespace soundgen
