/*
 * Interpolates a number linearly and hands each value to the target through an interface looked up
 * once, when the action starts.
 */
#include "engine/actions/ActionTween.h"

#include "engine/core/Log.h"
#include "engine/nodes/Node.h"

namespace engine {

ActionTween* ActionTween::create(float duration, const std::string& key, float from, float to) {
    auto* action = new ActionTween(duration, key, from, to);
    action->autorelease();
    return action;
}

void ActionTween::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Null when the target lacks the interface; update() then reports nothing.
    delegate_ = dynamic_cast<ActionTweenDelegate*>(target);
    if (!delegate_) {
        logWarning("ActionTween: the target does not take tweened values");
    }
}

void ActionTween::update(float progress) {
    if (target_ && delegate_) {
        // From 10 to 20, progress 0.25 reports 12.5.
        delegate_->updateTweenAction(from_ + (to_ - from_) * progress, key_);
    }
}

ActionTween* ActionTween::clone() const {
    return create(getDuration(), key_, from_, to_);
}

}  // namespace engine
