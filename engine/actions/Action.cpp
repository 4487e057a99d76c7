/*
 * Turns frame steps into progress values: an interval passes on the elapsed share of its duration,
 * an instant passes 1. Starting again resets that state, so one object can be run repeatedly.
 */
#include "engine/actions/Action.h"

#include <algorithm>

namespace engine {

namespace {

// Frame times add up in float; a 1 s action must end on the 60th frame of 1/60 s.
constexpr float kTimeTolerance = 1e-4f;

}  // namespace

void Action::startWithTarget(Node* target) {
    target_ = target;
}

void Action::stop() {
    target_ = nullptr;
}

void Action::update(float progress) {
    (void)progress;
}

ActionInterval::ActionInterval(float duration) {
    duration_ = std::max(0.0f, duration);
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0;
    stepped_ = false;
}

bool ActionInterval::isDone() const {
    // Requiring a step lets a zero-duration action apply its end state before it counts as done.
    return stepped_ && elapsed_ + kTimeTolerance >= duration_;
}

void ActionInterval::step(float dt) {
    stepped_ = true;
    elapsed_ += std::max(0.0f, dt);
    // Near the end the progress is exactly 1, not a quotient: 0.99995 s of 1 s already counts as
    // complete. The first test also avoids dividing by zero.
    update(duration_ > 0 && elapsed_ + kTimeTolerance < duration_ ? elapsed_ / duration_ : 1.0f);
}

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float dt) {
    (void)dt;
    done_ = true;
    update(1);
}

}  // namespace engine
