/*
 * Interpolates both scale axes from the values read at start; ScaleBy reuses this after working
 * out its end values from the node's scale.
 */
#include "engine/actions/ScaleActions.h"

#include "engine/nodes/Node.h"

namespace engine {

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    auto* action = new ScaleTo(duration, scaleX, scaleY);
    action->autorelease();
    return action;
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(float progress) {
    if (!target_) {
        return;
    }
    target_->setScaleX(startX_ + (endX_ - startX_) * progress);
    // Checked again because setting the first axis may have led to this action being stopped.
    if (target_) {
        target_->setScaleY(startY_ + (endY_ - startY_) * progress);
    }
}

ScaleTo* ScaleTo::clone() const {
    return create(getDuration(), endX_, endY_);
}

ScaleBy* ScaleBy::create(float duration, float factorX, float factorY) {
    auto* action = new ScaleBy(duration, factorX, factorY);
    action->autorelease();
    return action;
}

void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    // Needs the start scale read by the base call above: scale 2 with factor 1.5 ends at 3.
    endX_ = startX_ * factorX_;
    endY_ = startY_ * factorY_;
}

ScaleBy* ScaleBy::clone() const {
    // Passes the factors, not the end values, which belong to this action's target.
    return create(getDuration(), factorX_, factorY_);
}

}  // namespace engine
