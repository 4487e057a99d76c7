/*
 * Runs several actions on one target over a shared clock. All are started together, and each gets
 * its own progress from the common time. One that reaches its end is stopped and skipped from then
 * on, while longer ones continue.
 */
#include "engine/actions/Spawn.h"

#include <algorithm>

namespace engine {

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<RefPtr<FiniteTimeAction>> kept;
    float duration = 0;
    for (FiniteTimeAction* action : actions) {
        if (action) {
            kept.emplace_back(action);
            duration = std::max(duration, action->getDuration());
        }
    }
    if (kept.empty()) {
        return nullptr;
    }
    auto* spawn = new Spawn(std::move(kept), duration);
    spawn->autorelease();
    return spawn;
}

Spawn::Spawn(std::vector<RefPtr<FiniteTimeAction>> actions, float duration)
    : ActionInterval(duration), actions_(std::move(actions)) {}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    finished_.assign(actions_.size(), false);
    for (const auto& action : actions_) {
        action->startWithTarget(target);
    }
}

void Spawn::stop() {
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        if (i < finished_.size() && !finished_[i]) {
            // Marked before the call, so a nested stop() passes over this action.
            finished_[i] = true;
            actions_[i]->stop();
        }
    }
    ActionInterval::stop();
}

void Spawn::update(float progress) {
    Node* const target = target_;
    const float time = progress * getDuration();
    for (std::size_t i = 0; target && i < actions_.size(); ++i) {
        if (finished_[i]) {
            continue;
        }
        FiniteTimeAction& action = *actions_[i];
        const float d = action.getDuration();
        // With durations 1 and 2, progress 0.75 is time 1.5: the first is capped at 1 and the
        // second gets 0.75. Zero-length actions complete on the first update.
        const float local = (progress >= 1 || d <= 0) ? 1.0f : std::min(1.0f, time / d);
        action.update(local);
        // The action just updated may have stopped the spawn, which has then already stopped the
        // others.
        if (target_ != target) {
            return;
        }
        if (local >= 1) {
            finished_[i] = true;
            action.stop();
        }
    }
}

Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (const auto& action : actions_) {
        copies.push_back(static_cast<FiniteTimeAction*>(action->clone()));
    }
    return create(copies);
}

}  // namespace engine
