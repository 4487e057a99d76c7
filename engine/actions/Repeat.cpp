/*
 * Replays one inner action, either a fixed number of times or without end. Repeat turns its own
 * progress into time and derives from it the round and the progress within that round.
 * RepeatForever has no total length, so it steps the inner action and restarts it when done. Both
 * compare target_ with a saved copy after calls that may run user code, and leave at once if it
 * changed.
 */
#include "engine/actions/Repeat.h"

#include <algorithm>

namespace engine {

namespace {

// Float frame times: a round that ends after 60 frames of 1/60 s ends on the 60th.
constexpr float kBoundaryTolerance = 1e-4f;

}  // namespace

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    if (!action) {
        return nullptr;
    }
    auto* repeat = new Repeat(action, times);
    repeat->autorelease();
    return repeat;
}

Repeat::Repeat(FiniteTimeAction* action, unsigned times)
    : ActionInterval(action->getDuration() * static_cast<float>(times)),
      inner_(action),
      times_(times) {}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    completed_ = 0;
    if (times_ > 0) {
        inner_->startWithTarget(target);
    }
}

void Repeat::stop() {
    if (completed_ < times_) {
        // Marked complete before the inner stop, so a nested stop() does not stop the inner action
        // twice.
        completed_ = times_;
        inner_->stop();
    }
    ActionInterval::stop();
}

void Repeat::update(float progress) {
    Node* const target = target_;
    const float d = inner_->getDuration();
    const float time = progress * getDuration();
    // Several rounds can end in one frame. With three rounds of 0.5 s, progress 0.5 is 0.75 s:
    // round one is finished, and round two gets (0.75 - 0.5) / 0.5 = 0.5.
    while (target && completed_ < times_) {
        const bool roundOver =
            progress >= 1 || d <= 0 || time + kBoundaryTolerance >= (completed_ + 1) * d;
        if (!roundOver) {
            inner_->update(std::clamp((time - completed_ * d) / d, 0.0f, 1.0f));
            return;
        }
        // Each round reaches exactly 1 before it is stopped, even when the frame overshoots its
        // end.
        inner_->update(1);
        if (target_ != target) {
            return;
        }
        inner_->stop();
        ++completed_;
        if (completed_ < times_) {
            inner_->startWithTarget(target);
            if (target_ != target) {
                return;
            }
        }
    }
}

Repeat* Repeat::clone() const {
    // The inner action is cloned too, since a running action holds state for a single target.
    return create(static_cast<FiniteTimeAction*>(inner_->clone()), times_);
}

RepeatForever* RepeatForever::create(ActionInterval* action) {
    if (!action) {
        return nullptr;
    }
    auto* repeat = new RepeatForever(action);
    repeat->autorelease();
    return repeat;
}

RepeatForever::RepeatForever(ActionInterval* action) : inner_(action) {}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    if (target_) {
        inner_->stop();
    }
    Action::stop();
}

void RepeatForever::step(float dt) {
    Node* const target = target_;
    if (!target) {
        return;
    }
    inner_->step(dt);
    if (target_ != target || !inner_->isDone()) {
        return;
    }
    // Read before the restart below, which begins a new round. A 1 s round that has reached 1.01 s
    // passes on 0.01 s.
    const float overflow = inner_->getElapsed() - inner_->getDuration();
    inner_->stop();
    inner_->startWithTarget(target);
    // One carried-over step at most: a round shorter than a frame then runs once per frame.
    if (overflow > 0 && inner_->getDuration() > 0 && target_ == target) {
        inner_->step(overflow);
    }
}

RepeatForever* RepeatForever::clone() const {
    return create(static_cast<ActionInterval*>(inner_->clone()));
}

}  // namespace engine
