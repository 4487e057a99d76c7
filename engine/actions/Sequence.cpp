/*
 * Plays actions back to back on one timeline. The constructor stores the time at which each action
 * ends, and update() walks forward from the current one, starting, finishing and stopping as many
 * as the elapsed time covers. An action starts only when its turn comes, so it reads the node as
 * its predecessors left it.
 */
#include "engine/actions/Sequence.h"

#include <algorithm>

namespace engine {

namespace {

// Float frame times: an action that ends after 60 frames of 1/60 s ends on the 60th.
constexpr float kBoundaryTolerance = 1e-4f;

}  // namespace

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<RefPtr<FiniteTimeAction>> kept;
    float duration = 0;
    for (FiniteTimeAction* action : actions) {
        if (action) {
            kept.emplace_back(action);
            duration += action->getDuration();
        }
    }
    if (kept.empty()) {
        return nullptr;
    }
    auto* sequence = new Sequence(std::move(kept), duration);
    sequence->autorelease();
    return sequence;
}

Sequence::Sequence(std::vector<RefPtr<FiniteTimeAction>> actions, float duration)
    : ActionInterval(duration), actions_(std::move(actions)) {
    float end = 0;
    for (const auto& action : actions_) {
        end += action->getDuration();
        // Durations 1 and 2 give ends 1 and 3, so at time 2 the second action gets (2 - 1) / 2 =
        // 0.5.
        ends_.push_back(end);
    }
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
}

void Sequence::stop() {
    if (current_ < actions_.size() && currentStarted_) {
        // Cleared first, so a nested stop() cannot stop the same action again.
        currentStarted_ = false;
        actions_[current_]->stop();
    }
    ActionInterval::stop();
}

void Sequence::update(float progress) {
    Node* const target = target_;
    const float time = progress * getDuration();
    // Every call below may run user code that stops this sequence (target_ becomes null).
    while (target && current_ < actions_.size()) {
        FiniteTimeAction& action = *actions_[current_];
        const float start = current_ == 0 ? 0 : ends_[current_ - 1];
        // Progress 1 finishes everything left, whatever rounding did to the summed ends.
        const bool finished = progress >= 1 || time + kBoundaryTolerance >= ends_[current_];
        if (!currentStarted_) {
            // Set before the start, so that a stop() from inside it also stops this action.
            currentStarted_ = true;
            action.startWithTarget(target);
            if (target_ != target) {
                return;
            }
        }
        if (!finished) {
            // The duration is above zero here, because an action without length counts as finished
            // as soon as it is reached.
            action.update(std::clamp((time - start) / action.getDuration(), 0.0f, 1.0f));
            return;
        }
        action.update(1);
        if (target_ != target) {
            return;
        }
        currentStarted_ = false;
        action.stop();
        ++current_;
    }
}

Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (const auto& action : actions_) {
        copies.push_back(static_cast<FiniteTimeAction*>(action->clone()));
    }
    return create(copies);
}

}  // namespace engine
