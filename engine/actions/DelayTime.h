/*
 * An interval action that adds no behaviour of its own, so only its duration matters to the
 * sequence around it.
 */
#pragma once

#include "engine/actions/Action.h"

namespace engine {

// Waits; used inside sequences.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float seconds) {
        auto* action = new DelayTime(seconds);
        action->autorelease();
        return action;
    }
    DelayTime* clone() const override { return create(getDuration()); }

private:
    explicit DelayTime(float seconds) : ActionInterval(seconds) {}
};

}  // namespace engine
