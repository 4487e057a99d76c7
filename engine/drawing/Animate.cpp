/*
 * Turns progress from 0 to 1 into the index of the frame due at that moment and touches the sprite
 * only when the index changes. startWithTarget notes the sprite and its current frame, update
 * picks frames, and stop may put the noted frame back before letting go of both.
 */
#include "engine/drawing/Animate.h"

#include <cmath>

#include "engine/drawing/Sprite.h"

namespace engine {

Animate::Animate(Animation* animation)
    : ActionInterval(animation->getDuration() * float(std::max(1u, animation->getLoops()))),
      animation_(animation) {}

Animate* Animate::create(Animation* animation) {
    if (!animation) {
        return nullptr;
    }
    auto* action = new Animate(animation);
    action->autorelease();
    return action;
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    sprite_ = dynamic_cast<Sprite*>(target);
    originalFrame_ = sprite_ ? sprite_->getSpriteFrame() : nullptr;
    // Matches no index, so the first update always sets a frame.
    shown_ = -1;
}

void Animate::update(float progress) {
    const auto& frames = animation_->getFrames();
    const float units = animation_->getTotalDelayUnits();
    if (!sprite_ || frames.empty()) {
        return;
    }
    const unsigned loops = std::max(1u, animation_->getLoops());
    // Progress within the current loop; the very end shows the last frame.
    float loopProgress = progress * float(loops);
    // At exactly 1 the fraction would be 0 and show the first frame again.
    if (progress < 1) {
        loopProgress -= std::floor(loopProgress);
    } else {
        loopProgress = 1;
    }
    int index = static_cast<int>(frames.size()) - 1;
    if (units > 0) {
        // With delay units 1, 2, 1 and two loops, progress 0.7 gives 1.4, so 0.4 of a loop and 1.6
        // units. The frames end at 1, 3 and 4, so index 1 is shown.
        const float at = loopProgress * units;
        float start = 0;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            start += frames[i].delayUnits;
            if (at < start) {
                index = static_cast<int>(i);
                break;
            }
        }
    }
    if (index != shown_) {
        shown_ = index;
        sprite_->setSpriteFrame(frames[static_cast<std::size_t>(index)].frame.get());
    }
}

void Animate::stop() {
    if (sprite_ && animation_->getRestoreOriginalFrame() && originalFrame_) {
        sprite_->setSpriteFrame(originalFrame_.get());
    }
    sprite_ = nullptr;
    originalFrame_ = nullptr;
    ActionInterval::stop();
}

Animate* Animate::clone() const {
    return create(animation_.get());
}

}  // namespace engine
