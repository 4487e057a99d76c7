#pragma once

// The three resolutions of the clue digits. Scaled by `labelScale` every set covers the same
// 45 x 60 board units; a smaller texture serves a zoomed-out board.

namespace vantorelle::play {

struct DigitSet {
    const char* charMap;
    int itemWidth;  // points; times the content scale factor in pixels
    int itemHeight;
    float labelScale;
    int tag;  // remembered on the label; 0 means none chosen yet
};

// "digit-s.png" up to 1/3, "digit-m.png" up to 2/3, "digit-l.png" above.
const DigitSet& digitSetForZoom(float zoom);

}  // namespace vantorelle::play
