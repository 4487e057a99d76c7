#pragma once

// Control: the base of push buttons, switches and other touchable widgets.
//   - states: enabled, selected, highlighted, and the one state they resolve to
//   - target-action: callables registered per control event, sent on touches or by code
//   - touch handling: virtual handlers that subclasses override (one touch at a time)

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/RefPtr.h"
#include "engine/nodes/Node.h"

namespace engine {

class Event;
class EventListenerTouchOneByOne;
class Touch;

class Control : public Node {
public:
    // Control events, usable as a bit set: `EventType::TouchDown | EventType::TouchUpInside`.
    enum class EventType : std::uint32_t {
        TouchDown = 1u << 0,       // a touch began inside
        DragInside = 1u << 1,      // the touch moved and is inside
        DragOutside = 1u << 2,     // the touch moved and is outside
        DragEnter = 1u << 3,       // the touch moved from outside to inside
        DragExit = 1u << 4,        // the touch moved from inside to outside
        TouchUpInside = 1u << 5,   // the touch ended inside: a tap
        TouchUpOutside = 1u << 6,  // the touch ended outside
        TouchCancel = 1u << 7,     // the system cancelled the touch
        ValueChanged = 1u << 8,    // the control's value changed (switches, sliders)
    };

    // What a control shows; see getState.
    enum class State { Normal, Highlighted, Disabled, Selected };

    // An action: called with the control that sent it and the single event being sent.
    using Handler = std::function<void(Ref* sender, EventType event)>;

    static Control* create();
    Control();
    ~Control() override;
    bool init() override;

    // --- states ----------------------------------------------------------------------------
    // A disabled control claims no touch and sends no touch events; disabling it during a
    // touch ends its highlight and silences the rest of that touch.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    virtual void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    // Set while a touch that began on the control is inside it.
    virtual void setHighlighted(bool highlighted);
    bool isHighlighted() const { return highlighted_; }
    // Disabled, else highlighted, else selected, else normal.
    State getState() const;

    // --- target-action ---------------------------------------------------------------------
    // Registers `handler` for every event in `events`. The target is an identity for
    // removeTarget and is not retained: a control is normally a child of its target, so it
    // goes first; a target that can outlive its control's registrations must remove them.
    void addTarget(Ref* target, Handler handler, EventType events);
    // The usual form: `button->addTarget(this, &GameScene::undoBtnTouchUpInside,
    // Control::EventType::TouchUpInside)`.
    template <typename T>
    void addTarget(T* target, void (T::*method)(Ref*, EventType), EventType events) {
        addTarget(
            target,
            [target, method](Ref* sender, EventType event) { (target->*method)(sender, event); },
            events);
    }
    // Drops the target's registrations for `events`; a null target drops everyone's.
    void removeTarget(Ref* target, EventType events);
    bool hasActionsFor(EventType event) const;

    // Calls the handlers of every event in `events`, event by event in the order of the bits
    // above, handlers in the order they were registered. Sends whatever the control's state
    // (a switch changed by code still reports its new value); code that stands in for a tap,
    // such as a back key on a button, checks isEnabled first if it wants tap rules. A handler
    // may remove the control or change registrations: a registration removed during a send is
    // not called afterwards, one added during a send waits for the next send.
    virtual void sendActions(EventType events);

    // --- touches ---------------------------------------------------------------------------
    // The control hears touches through a one-by-one listener bound to itself, registered
    // while it is running. It swallows the touches it claims (set false to let them reach
    // listeners below as well).
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const { return swallowTouches_; }

    // The touch's location in the control's own coordinates.
    Vec2 getTouchLocation(const Touch* touch) const;
    // Inside the rectangle (0, 0, width, height), edges included.
    bool isTouchInside(const Touch* touch) const;
    // True from a claimed touch's beginning to its end.
    bool isTracking() const { return tracking_; }

    void onEnter() override;
    void onExit() override;

protected:
    // Called whenever a state changes; subclasses update what they show.
    virtual void needsLayout() {}

    // Only the claimed touch reaches moved, ended and cancelled, and no touch reaches began
    // while one is tracked. Default behaviour: began claims a touch inside a visible, enabled
    // control, highlights it and sends TouchDown; moved sends DragEnter / DragExit on crossing
    // the edge, then DragInside or DragOutside, and the highlight follows; ended sends
    // TouchUpInside or TouchUpOutside; cancelled sends TouchCancel. Overrides that replace
    // these entirely (a slide switch) call nothing of the base.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

private:
    struct Registration {
        Ref* target;
        Handler handler;
        std::uint32_t events;
        bool removed = false;
    };

    void registerListener();
    void unregisterListener();

    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool swallowTouches_ = true;
    // The claimed touch's id while tracking; whether it was inside at its last report.
    bool tracking_ = false;
    int trackedTouch_ = 0;
    bool trackedInside_ = false;
    std::vector<std::shared_ptr<Registration>> registrations_;
    RefPtr<EventListenerTouchOneByOne> listener_;
};

constexpr Control::EventType operator|(Control::EventType a, Control::EventType b) {
    return static_cast<Control::EventType>(static_cast<std::uint32_t>(a) |
                                           static_cast<std::uint32_t>(b));
}

constexpr bool hasEvent(Control::EventType events, Control::EventType event) {
    return (static_cast<std::uint32_t>(events) & static_cast<std::uint32_t>(event)) != 0;
}

}  // namespace engine
