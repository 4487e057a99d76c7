/*
 * Fades a node by interpolating from the opacity read at start, so a restarted or cloned action
 * begins from the node's current value.
 */
#include "engine/actions/FadeTo.h"

#include <cmath>

#include "engine/nodes/Node.h"

namespace engine {

FadeTo* FadeTo::create(float duration, std::uint8_t opacity) {
    auto* action = new FadeTo(duration, opacity);
    action->autorelease();
    return action;
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getOpacity();
}

void FadeTo::update(float progress) {
    if (!target_) {
        return;
    }
    const float value = from_ + (float(to_) - float(from_)) * progress;
    // Rounds to nearest rather than cutting off: 255 to 0 at progress 0.5 gives 127.5, stored as
    // 128.
    target_->setOpacity(static_cast<std::uint8_t>(std::lround(value)));
}

FadeTo* FadeTo::clone() const {
    return create(getDuration(), to_);
}

}  // namespace engine
