/*
 * Changes playback speed by reading the input at fractional positions and blending the two nearest
 * frames, separately for each channel.
 */
#include "engine/audio/Resample.h"

#include <cmath>

namespace engine {

std::vector<std::int16_t> resampleFrames(const std::int16_t* samples, std::size_t frames,
                                         int channels, double rate) {
    const auto width = static_cast<std::size_t>(channels > 0 ? channels : 1);
    // Written as a negation so that NaN is caught as well.
    if (!(rate > 0) || !std::isfinite(rate) || frames == 0) {
        return std::vector<std::int16_t>(samples, samples + frames * width);
    }
    const auto outFrames = static_cast<std::size_t>(std::floor(static_cast<double>(frames) / rate));
    std::vector<std::int16_t> out(outFrames * width);
    for (std::size_t i = 0; i < outFrames; ++i) {
        const double position = static_cast<double>(i) * rate;
        const auto left = static_cast<std::size_t>(position);
        // The last frame has no right neighbour and is blended with itself. Three frames at rate
        // 0.5 give six, the last read at position 2.5 from frame 2 alone.
        const std::size_t right = left + 1 < frames ? left + 1 : left;
        const double t = position - static_cast<double>(left);
        for (std::size_t c = 0; c < width; ++c) {
            const double a = samples[left * width + c];
            const double b = samples[right * width + c];
            out[i * width + c] = static_cast<std::int16_t>(std::lround(a + (b - a) * t));
        }
    }
    return out;
}

}  // namespace engine
