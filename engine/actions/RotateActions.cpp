/*
 * Turns a node by a signed difference added to the angle read at start. RotateTo works that
 * difference out from the target angle, whereas RotateBy is given it.
 */
#include "engine/actions/RotateActions.h"

#include <cmath>

#include "engine/nodes/Node.h"

namespace engine {

RotateTo* RotateTo::create(float duration, float degrees) {
    auto* action = new RotateTo(duration, degrees);
    action->autorelease();
    return action;
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
    // The difference folded into [-180, 180).
    delta_ = std::fmod(end_ - start_, 360.0f);
    // Exactly half a turn goes counterclockwise: from 90 to 270 the difference 180 becomes -180,
    // ending at -90.
    if (delta_ >= 180) {
        delta_ -= 360;
    } else if (delta_ < -180) {
        delta_ += 360;
    }
}

void RotateTo::update(float progress) {
    if (target_) {
        target_->setRotation(start_ + delta_ * progress);
    }
}

RotateTo* RotateTo::clone() const {
    return create(getDuration(), end_);
}

RotateBy* RotateBy::create(float duration, float degrees) {
    auto* action = new RotateBy(duration, degrees);
    action->autorelease();
    return action;
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}

void RotateBy::update(float progress) {
    if (target_) {
        // Measured from the start angle, so rotation set by other code meanwhile is overwritten; a
        // factor beyond 360 makes full turns.
        target_->setRotation(start_ + delta_ * progress);
    }
}

RotateBy* RotateBy::clone() const {
    return create(getDuration(), delta_);
}

}  // namespace engine
