#include "game/play/DigitSet.h"

namespace vantorelle::play {
namespace {

constexpr DigitSet kSmall{"digit-s.png", 15, 20, 3, 3};
constexpr DigitSet kMedium{"digit-m.png", 30, 40, 1.5f, 2};
constexpr DigitSet kLarge{"digit-l.png", 45, 60, 1, 1};

}  // namespace

const DigitSet& digitSetForZoom(float zoom) {
    // A threshold itself belongs to the smaller set.
    if (zoom <= 1.0f / 3.0f) {
        return kSmall;
    }
    if (zoom <= 2.0f / 3.0f) {
        return kMedium;
    }
    return kLarge;
}

}  // namespace vantorelle::play
