/*
 * Collects frames with their delay units and adds the units up for the duration. Every way of
 * adding goes through addSpriteFrame, which drops null frames.
 */
#include "engine/drawing/Animation.h"

#include "engine/drawing/SpriteFrameCache.h"

namespace engine {

Animation* Animation::create() {
    auto* animation = new Animation();
    animation->autorelease();
    return animation;
}

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames,
                                             float delayPerUnit, unsigned loops) {
    Animation* animation = create();
    for (SpriteFrame* frame : frames) {
        animation->addSpriteFrame(frame);
    }
    animation->delayPerUnit_ = delayPerUnit;
    animation->loops_ = loops;
    return animation;
}

void Animation::addSpriteFrame(SpriteFrame* frame, float delayUnits) {
    if (frame) {
        // Negative or NaN units become 0: the frame stays in the list but takes no time.
        frames_.push_back({frame, delayUnits > 0 ? delayUnits : 0});
    }
}

bool Animation::addSpriteFrameWithName(const std::string& name, float delayUnits) {
    // An unknown name leaves the list unchanged, and only the result tells the caller.
    SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(name);
    addSpriteFrame(frame, delayUnits);
    return frame != nullptr;
}

float Animation::getTotalDelayUnits() const {
    float total = 0;
    for (const AnimationFrame& frame : frames_) {
        total += frame.delayUnits;
    }
    return total;
}

}  // namespace engine
