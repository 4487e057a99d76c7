#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// Interleaved 16-bit frames played `rate` times as fast: rate 2 gives half as many frames (an
// octave up), rate 0.5 twice as many. Linear interpolation between neighbouring frames; a rate
// that is not positive gives the input unchanged.
std::vector<std::int16_t> resampleFrames(const std::int16_t* samples, std::size_t frames,
                                         int channels, double rate);

}  // namespace engine
