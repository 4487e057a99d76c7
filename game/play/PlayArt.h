#pragma once

// Pictures of the play scene from the loaded sprite sheets.

#include <string>

#include "engine/core/Geometry.h"

namespace engine {
class Scale9Sprite;
class Sprite;
}  // namespace engine

namespace vantorelle::play {

// The frame as a sprite; an empty sprite when the sheets lack it, so a missing picture leaves a
// gap instead of a broken scene.
engine::Sprite* frameSprite(const std::string& name);

// The frame as a nine-slice sprite, or null when the sheets lack it. With `scale9` off the
// whole picture stretches over the size.
engine::Scale9Sprite* nineSlice(const std::string& name, const engine::Rect& capInsets,
                                bool scale9);

// The frame's size in points; zero when missing.
engine::Size frameSize(const std::string& name);

}  // namespace vantorelle::play
