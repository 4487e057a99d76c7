#pragma once

#include <cstddef>
#include <vector>

namespace soundgen {

inline constexpr int kSampleRate = 44100;

// Rendered sound: interleaved samples in [-1, 1], one or two channels at kSampleRate.
struct Audio {
    int channels = 1;
    std::vector<double> samples;

    std::size_t frames() const { return channels > 0 ? samples.size() / channels : 0; }
};

}  // namespace soundgen
