/*
 * Bundles one phase code with a list of counted references to touches, so each touch lives at
 * least as long as the event, even if its sender has already dropped it.
 */
#pragma once

#include <vector>

#include "engine/core/RefPtr.h"
#include "engine/events/Event.h"
#include "engine/events/Touch.h"

namespace engine {

// Touches that began, moved, ended or were cancelled together.
class EventTouch : public Event {
public:
    enum class Code { Began, Moved, Ended, Cancelled };

    EventTouch(Code code, std::vector<RefPtr<Touch>> touches)
        : Event(Type::Touch), code_(code), touches_(std::move(touches)) {}

    Code getCode() const { return code_; }
    const std::vector<RefPtr<Touch>>& getTouches() const { return touches_; }

private:
    Code code_;
    std::vector<RefPtr<Touch>> touches_;
};

}  // namespace engine
