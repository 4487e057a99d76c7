/*
 * Actions whose whole effect happens in update(), which may end in their own removal, so each
 * holds a reference to itself while it acts.
 */
#include "engine/actions/InstantActions.h"

#include "engine/core/RefPtr.h"
#include "engine/nodes/Node.h"

namespace engine {

CallFunc* CallFunc::create(std::function<void()> function) {
    auto* action = new CallFunc(std::move(function));
    action->autorelease();
    return action;
}

void CallFunc::startWithTarget(Node* target) {
    ActionInstant::startWithTarget(target);
    // Rearmed on each start, so a repeated CallFunc calls once per round.
    called_ = false;
}

void CallFunc::update(float progress) {
    (void)progress;
    if (called_ || !function_) {
        return;
    }
    // Set before the call, so an update() arriving from inside the function cannot call it again.
    called_ = true;
    // The function may stop and release this action; keep it until the call returns.
    RefPtr<CallFunc> keep(this);
    function_();
}

CallFunc* CallFunc::clone() const {
    return create(function_);
}

RemoveSelf* RemoveSelf::create() {
    auto* action = new RemoveSelf();
    action->autorelease();
    return action;
}

void RemoveSelf::update(float progress) {
    (void)progress;
    if (Node* target = target_) {
        RefPtr<RemoveSelf> keep(this);
        target->removeFromParent(true);
    }
}

RemoveSelf* RemoveSelf::clone() const {
    return create();
}

}  // namespace engine
