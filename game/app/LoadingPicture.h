#pragma once

#include "engine/core/Geometry.h"

namespace engine {
class Sprite;
}

namespace vantorelle {

// The picture every loading screen shows: "load-cn.png" on a Chinese device, "load-en.png"
// otherwise, at (half the screen width, 713) on the 1366-high design; on a tall screen it is
// scaled by height / 1366 and its y position with it, so it keeps its place on the longer
// screen. Null when the sprite sheets hold no such frame.
engine::Sprite* createLoadingPicture(const engine::Size& screen);

// The background of the loading screens.
inline constexpr unsigned char kLoadingGrey = 216;

}  // namespace vantorelle
