/*
 * Checks resampled frames against exact results; a zero or negative rate returns the input
 * unchanged.
 */
#include "engine/audio/Resample.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using engine::resampleFrames;

TEST(Resample, ChangesLengthByTheRateAndInterpolates) {
    struct Case {
        std::vector<std::int16_t> in;
        int channels;
        double rate;
        std::vector<std::int16_t> out;
    };
    // Two frames at rate 0.25 become 2 / 0.25 = 8, and positions past the last input frame repeat
    // it.
    const Case cases[] = {
        {{0, 100, 200, 300}, 1, 1, {0, 100, 200, 300}},
        {{0, 100, 200, 300}, 1, 2, {0, 200}},
        {{0, 100, 200, 300}, 1, 0.5, {0, 50, 100, 150, 200, 250, 300, 300}},
        // Stereo: channels stay apart.
        {{0, -10, 100, -20, 200, -30, 300, -40}, 2, 2, {0, -10, 200, -30}},
        {{0, 1000}, 1, 0.25, {0, 250, 500, 750, 1000, 1000, 1000, 1000}},
        {{-32768, 32766}, 1, 0.5, {-32768, -1, 32766, 32766}},
        {{5, 6}, 1, 0, {5, 6}},
        {{5, 6}, 1, -1, {5, 6}},
        {{}, 1, 2, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        // The size counts samples, so the stereo case's 8 values are passed as 4 frames.
        EXPECT_EQ(resampleFrames(c.in.data(), c.in.size() / c.channels, c.channels, c.rate), c.out);
    }
}
