#pragma once

#include "engine/core/RefPtr.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouch.h"

namespace engine::ui_internal {

// Takes a control's touch listener off the dispatcher and drops it. The dispatcher may still
// hold the listener for a dispatch in progress, so its handlers are cleared first-hand.
inline void releaseTouchListener(RefPtr<EventListenerTouchOneByOne>& listener) {
    if (!listener) {
        return;
    }
    if (Director* director = Director::peekInstance()) {
        director->getEventDispatcher().removeEventListener(listener.get());
    }
    listener->clearHandlers();
    listener.reset();
}

}  // namespace engine::ui_internal
