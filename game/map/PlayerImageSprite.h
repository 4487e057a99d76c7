#pragma once

#include <string>

#include "engine/drawing/Sprite.h"

namespace vantorelle {

// The frame of a map avatar. Turning it keeps its children (the picture and the name plate)
// upright: each direct child is counter-rotated by the frame's angle.
class PlayerImageSprite : public engine::Sprite {
public:
    // From a frame of a loaded sheet; autoreleased, null when there is no such frame.
    static PlayerImageSprite* createWithSpriteFrameName(const std::string& name);

    ~PlayerImageSprite() override;
    void setRotation(float degrees) override;
};

}  // namespace vantorelle
