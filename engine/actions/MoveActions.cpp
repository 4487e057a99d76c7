/*
 * Moves a node along a straight line: MoveTo sets positions between two fixed ends, while MoveBy
 * also carries along shifts made by others.
 */
#include "engine/actions/MoveActions.h"

#include "engine/nodes/Node.h"

namespace engine {

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    auto* action = new MoveTo(duration, position);
    action->autorelease();
    return action;
}

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}

void MoveTo::update(float progress) {
    if (target_) {
        // Overwrites whatever else moved the node since the last frame.
        target_->setPosition(start_.lerp(end_, progress));
    }
}

MoveTo* MoveTo::clone() const {
    return create(getDuration(), end_);
}

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    auto* action = new MoveBy(duration, delta);
    action->autorelease();
    return action;
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}

void MoveBy::update(float progress) {
    if (!target_) {
        return;
    }
    // Whatever moved the node since the last frame shifts the whole path.
    start_ += target_->getPosition() - previous_;
    const Vec2 position = start_ + delta_ * progress;
    target_->setPosition(position);
    // Remembered so the next frame can tell foreign movement from its own. With delta 100 from 0,
    // progress 0.5 sets 50; if code then moves the node to 60, the start becomes 10 and progress
    // 0.6 gives 70.
    previous_ = position;
}

MoveBy* MoveBy::clone() const {
    return create(getDuration(), delta_);
}

}  // namespace engine
