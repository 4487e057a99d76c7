#pragma once

namespace soundgen {

enum class FilterType { None, Lowpass, Highpass, Bandpass };

// Second-order filter with the usual analogue-prototype responses (bilinear transform with
// frequency prewarping). Coefficients may change between samples for sweeps; the state is
// kept, so a sweep stays continuous.
class Biquad {
public:
    // cutoff in Hz (clamped below Nyquist), q > 0.
    void configure(FilterType type, double cutoff, double q, double sampleRate);
    double process(double x);

private:
    FilterType type_ = FilterType::None;
    double b0_ = 1.0, b1_ = 0.0, b2_ = 0.0, a1_ = 0.0, a2_ = 0.0;
    double x1_ = 0.0, x2_ = 0.0, y1_ = 0.0, y2_ = 0.0;
};

}  // namespace soundgen
