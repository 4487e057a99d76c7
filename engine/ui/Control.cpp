/*
 * Turns touches on a node into control events and sends them to registered handlers. While the
 * control is in a running scene, a listener passes one tracked touch at a time to the onTouch
 * methods, which update the highlight and call sendActions. Handlers run synchronously inside that
 * call and may add or remove registrations or change the control's state, so the order of state
 * changes and sends matters throughout.
 */
#include "engine/ui/Control.h"

#include <algorithm>

#include "engine/core/Create.h"
#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouch.h"
#include "engine/events/Touch.h"
#include "engine/ui/ListenerInternal.h"
#include "engine/ui/VisibilityInternal.h"

namespace engine {

namespace {

constexpr std::uint32_t bits(Control::EventType events) {
    return static_cast<std::uint32_t>(events);
}

// Every event bit, lowest first: the order in which sendActions sends them.
constexpr Control::EventType kAllEvents[] = {
    Control::EventType::TouchDown,      Control::EventType::DragInside,
    Control::EventType::DragOutside,    Control::EventType::DragEnter,
    Control::EventType::DragExit,       Control::EventType::TouchUpInside,
    Control::EventType::TouchUpOutside, Control::EventType::TouchCancel,
    Control::EventType::ValueChanged,
};

}  // namespace

Control* Control::create() {
    return createAutoreleased<Control>();
}

Control::Control() = default;

// The listener's callbacks capture this as a raw pointer, so they must not outlive the control.
Control::~Control() {
    unregisterListener();
}

bool Control::init() {
    if (!Node::init()) {
        return false;
    }
    // Controls are placed by their centre, and fades of a control reach what it shows.
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    return true;
}

// --- states ---------------------------------------------------------------------------------

void Control::setEnabled(bool enabled) {
    enabled_ = enabled;
    // Only the highlight is dropped; a touch in progress stays tracked. If the control is enabled
    // again before the finger lifts, the next move inside highlights it once more.
    if (!enabled && highlighted_) {
        highlighted_ = false;
    }
    needsLayout();
}

void Control::setSelected(bool selected) {
    selected_ = selected;
    needsLayout();
}

void Control::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    needsLayout();
}

// Disabled hides the other states, and Highlighted hides Selected, so a selected control shows
// Highlighted while pressed and Selected again after release.
Control::State Control::getState() const {
    if (!enabled_) {
        return State::Disabled;
    }
    if (highlighted_) {
        return State::Highlighted;
    }
    return selected_ ? State::Selected : State::Normal;
}

// --- target-action --------------------------------------------------------------------------

void Control::addTarget(Ref* target, Handler handler, EventType events) {
    if (!handler || bits(events) == 0) {
        logWarning("Control::addTarget: an empty action or no events; ignored");
        return;
    }
    // Held by shared pointer so that the list and the copies made in sendActions refer to the same
    // object, and a removal shows in both. Adding the same handler twice makes it run twice.
    registrations_.push_back(
        std::make_shared<Registration>(Registration{target, std::move(handler), bits(events)}));
}

void Control::removeTarget(Ref* target, EventType events) {
    // A null target matches each registration. Only the given events are cleared: one made for
    // TouchDown and TouchUpInside keeps TouchUpInside when TouchDown is removed. Those left with
    // no events are marked before being erased, because a send in progress may still hold them in
    // its copy.
    for (const auto& r : registrations_) {
        if (target == nullptr || r->target == target) {
            r->events &= ~bits(events);
            if (r->events == 0) {
                r->removed = true;
            }
        }
    }
    std::erase_if(registrations_, [](const auto& r) { return r->removed; });
}

bool Control::hasActionsFor(EventType event) const {
    return std::any_of(registrations_.begin(), registrations_.end(),
                       [event](const auto& r) { return (r->events & bits(event)) != 0; });
}

void Control::sendActions(EventType events) {
    // A handler may remove the control from its parent: keep it alive until the send is over.
    RefPtr<Control> keep(this);
    // A mask with several events is sent one event at a time, so a handler registered for two of
    // them runs twice, each time with a single event.
    for (EventType event : kAllEvents) {
        if (!hasEvent(events, event)) {
            continue;
        }
        // A handler may change registrations_, which would invalidate iteration over it. The copy
        // also keeps a handler alive while it removes itself. It is taken anew for each event, so
        // a handler added during one event first runs for a later one.
        const std::vector<std::shared_ptr<Registration>> current = registrations_;
        for (const auto& r : current) {
            // Checked at call time: an earlier handler may have removed this registration.
            if (!r->removed && (r->events & bits(event)) != 0) {
                r->handler(this, event);
            }
        }
    }
}

// --- touches --------------------------------------------------------------------------------

void Control::setSwallowTouches(bool swallow) {
    // Kept in the member too, since each entry into a scene makes a new listener that has to be
    // given the setting.
    swallowTouches_ = swallow;
    if (listener_) {
        listener_->setSwallowTouches(swallow);
    }
}

Vec2 Control::getTouchLocation(const Touch* touch) const {
    return convertToNodeSpace(touch->getLocation());
}

bool Control::isTouchInside(const Touch* touch) const {
    // Tested in the control's own coordinates, where its box starts at (0, 0) whatever its anchor
    // point.
    const Size& size = getContentSize();
    return Rect(0, 0, size.width, size.height).containsPoint(getTouchLocation(touch));
}

void Control::onEnter() {
    Node::onEnter();
    registerListener();
}

void Control::onExit() {
    // The listener goes first, then what a touch in progress left behind is reset. onExit itself
    // sends no event for that touch, so handlers should not wait for one.
    unregisterListener();
    if (tracking_) {
        tracking_ = false;
        setHighlighted(false);
    }
    Node::onExit();
}

void Control::registerListener() {
    if (listener_) {
        return;
    }
    // A fresh listener each time: cleanup may have dropped the previous one's registration.
    listener_ = EventListenerTouchOneByOne::create();
    listener_->setSwallowTouches(swallowTouches_);
    listener_->onTouchBegan = [this](Touch* touch, Event* event) {
        // One touch at a time, whatever a subclass's handler decides.
        if (isTracking() || !onTouchBegan(touch, event)) {
            return false;
        }
        // From here on, moves, ends and cancels of other touch ids are ignored until this touch is
        // over.
        tracking_ = true;
        trackedTouch_ = touch->getId();
        return true;
    };
    listener_->onTouchMoved = [this](Touch* touch, Event* event) {
        if (tracking_ && touch->getId() == trackedTouch_) {
            onTouchMoved(touch, event);
        }
    };
    listener_->onTouchEnded = [this](Touch* touch, Event* event) {
        if (tracking_ && touch->getId() == trackedTouch_) {
            // Cleared before the call, so handlers of the final event find the control free for a
            // new touch, and onExit has nothing to undo if one of them removes it.
            tracking_ = false;
            onTouchEnded(touch, event);
        }
    };
    listener_->onTouchCancelled = [this](Touch* touch, Event* event) {
        if (tracking_ && touch->getId() == trackedTouch_) {
            tracking_ = false;
            onTouchCancelled(touch, event);
        }
    };
    Director::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(
        listener_.get(), this);
}

void Control::unregisterListener() {
    // Runs from both onExit and the destructor, so it can be reached with no listener held.
    ui_internal::releaseTouchListener(listener_);
}

bool Control::onTouchBegan(Touch* touch, Event*) {
    // Returning false leaves the touch unclaimed. Visibility is checked up the tree, so a control
    // under a hidden parent refuses touches as well.
    if (!enabled_ || !ui_internal::isVisibleInTree(this) || !isTouchInside(touch)) {
        return false;
    }
    // State is set before the send, so TouchDown handlers already see the control highlighted.
    trackedInside_ = true;
    setHighlighted(true);
    sendActions(EventType::TouchDown);
    return true;
}

void Control::onTouchMoved(Touch* touch, Event*) {
    // trackedInside_ is left alone while disabled, so if the finger leaves during that time,
    // DragExit is sent on the first move after the control is enabled again.
    if (!enabled_) {
        return;
    }
    const bool inside = isTouchInside(touch);
    // Crossings are judged by trackedInside_ and not by the highlight, which setHighlighted and
    // setEnabled can change without the finger moving. Leaving sends DragExit then DragOutside;
    // coming back sends DragEnter then DragInside.
    const bool wasInside = trackedInside_;
    trackedInside_ = inside;
    if (inside != highlighted_) {
        setHighlighted(inside);
    }
    // Crossing the edge is reported before the drag that crossed it.
    if (inside != wasInside) {
        sendActions(inside ? EventType::DragEnter : EventType::DragExit);
    }
    sendActions(inside ? EventType::DragInside : EventType::DragOutside);
}

void Control::onTouchEnded(Touch* touch, Event*) {
    // Read before the highlight changes, so nothing that call sets off can alter the decision. The
    // highlight is cleared even when disabled, and before the send, so handlers see the released
    // state.
    const bool wasEnabled = enabled_;
    if (highlighted_) {
        setHighlighted(false);
    }
    if (!wasEnabled) {
        return;
    }
    // Decided by where the finger lifted, which may differ from the last move reported.
    sendActions(isTouchInside(touch) ? EventType::TouchUpInside : EventType::TouchUpOutside);
}

void Control::onTouchCancelled(Touch*, Event*) {
    const bool wasEnabled = enabled_;
    if (highlighted_) {
        setHighlighted(false);
    }
    if (wasEnabled) {
        sendActions(EventType::TouchCancel);
    }
}

}  // namespace engine
