/*
 * Keeps a map from finger id to the touch that is down and turns each report into an event holding
 * that one touch. A down adds the entry, a move updates it, and an up or cancel removes it. The
 * map is changed before the event is dispatched, so handlers that query or call back in see the
 * new state.
 */
#include "engine/events/TouchInput.h"

#include "engine/core/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventTouch.h"

namespace engine {

void TouchInput::down(int id, const Vec2& location) {
    if (touches_.count(id)) {
        logWarning("touch down for a touch already down; the old one is cancelled");
        cancel(id);
    }
    RefPtr<Touch> touch(new Touch(id, location));
    touch->release();  // the RefPtr holds the only reference
    touches_[id] = touch;
    EventTouch event(EventTouch::Code::Began, {touch});
    dispatcher_.dispatchEvent(&event);
}

void TouchInput::move(int id, const Vec2& location) {
    auto it = touches_.find(id);
    if (it == touches_.end()) {
        logWarning("touch move for a touch that is not down; ignored");
        return;
    }
    // A reference of its own keeps the touch alive if a handler ends it, which erases the map
    // entry.
    RefPtr<Touch> touch = it->second;
    touch->moveTo(location);
    EventTouch event(EventTouch::Code::Moved, {touch});
    dispatcher_.dispatchEvent(&event);
}

void TouchInput::up(int id, const Vec2& location) {
    auto it = touches_.find(id);
    if (it == touches_.end()) {
        logWarning("touch up for a touch that is not down; ignored");
        return;
    }
    RefPtr<Touch> touch = it->second;
    // Erased before dispatch, so isDown() is already false while the end is delivered; the local
    // reference keeps the touch alive.
    touches_.erase(it);
    // Lifting without movement must not call moveTo(), which would zero the delta. After a move
    // from (0,0) to (5,0), an up at (5,0) still reports a delta of (5,0).
    if (!(touch->getLocation() == location)) {
        touch->moveTo(location);
    }
    EventTouch event(EventTouch::Code::Ended, {touch});
    dispatcher_.dispatchEvent(&event);
}

void TouchInput::cancel(int id) {
    auto it = touches_.find(id);
    if (it == touches_.end()) {
        return;
    }
    RefPtr<Touch> touch = it->second;
    touches_.erase(it);
    EventTouch event(EventTouch::Code::Cancelled, {touch});
    dispatcher_.dispatchEvent(&event);
}

void TouchInput::cancelAll() {
    // Handlers may change the map during a cancel, so the first entry is looked up afresh each
    // round instead of keeping an iterator.
    while (!touches_.empty()) {
        cancel(touches_.begin()->first);
    }
}

Touch* TouchInput::getTouch(int id) const {
    auto it = touches_.find(id);
    return it == touches_.end() ? nullptr : it->second.get();
}

}  // namespace engine
