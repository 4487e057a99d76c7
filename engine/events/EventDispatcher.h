#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/RefPtr.h"
#include "engine/events/EventListener.h"
#include "engine/events/EventTouch.h"

namespace engine {

class EventCustom;
class EventListenerCustom;
class EventListenerTouchOneByOne;
class Node;

// Delivers touch, keyboard and custom events to registered listeners in priority order (see
// EventListener). Listeners may be added and removed from inside a handler: a listener added
// during a dispatch takes no part in that dispatch, a removed one hears nothing more.
//
// Synthetic touches: a touch-began may be dispatched for a touch that is already down.
//   - Sent while that touch's end (or cancellation) is being delivered, it goes to the
//     listeners that existed before that delivery began; a listener that claims it becomes the
//     touch's claimant and also hears the pending end.
//   - Sent at any other time (a timer while the finger is down), it takes the touch over: the
//     listeners that claim it hear the rest of the touch, and former claimants that do not
//     claim it again hear a cancellation.
class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // The dispatcher keeps a reference. Registering a listener twice is reported and ignored.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // `priority` must not be 0 (the place of node-bound listeners).
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    // A custom listener of fixed priority 1.
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                std::function<void(EventCustom*)> callback);

    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(const Node* node, bool recursive = false);
    void removeCustomEventListeners(const std::string& eventName);
    void removeAllEventListeners();

    void pauseEventListenersForTarget(const Node* node, bool recursive = false);
    void resumeEventListenersForTarget(const Node* node, bool recursive = false);

    // A disabled dispatcher delivers nothing.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& eventName, void* userData = nullptr);

    std::size_t getListenerCount() const { return listeners_.size(); }
    // Listeners bound to this node (not its children).
    std::vector<EventListener*> getListenersForTarget(const Node* node) const;

private:
    using Snapshot = std::vector<RefPtr<EventListener>>;

    static constexpr unsigned long long kNoOrderLimit = ~0ull;

    // A delivery of moves, ends or cancellations in progress, for synthetic touch-began.
    struct TouchDelivery {
        EventTouch::Code code = EventTouch::Code::Moved;
        std::vector<int> touchIds;
        // Listeners registered from here on were added during the delivery.
        unsigned long long orderLimit = 0;
        // Every touch listener of before the delivery, built when a touch-began needs it.
        std::optional<Snapshot> everyone;
        // Listeners that claimed a touch of this delivery while it ran: (touch id, listener).
        std::vector<std::pair<int, RefPtr<EventListenerTouchOneByOne>>> adopted;
        // Who heard which touch of this delivery: (touch id, listener).
        std::vector<std::pair<int, const EventListener*>> heard;
    };

    void addListener(EventListener* listener);
    void detach(EventListener* listener);
    bool isActive(const EventListener* listener) const;
    // The active listeners of one kind (and event name, for custom events) in delivery order;
    // only those registered before `orderLimit`, and for touches, if given, only claimants of
    // one of `claimedTouches`.
    Snapshot orderedListeners(EventListener::Type type, const std::string* eventName = nullptr,
                              unsigned long long orderLimit = kNoOrderLimit,
                              const std::vector<int>* claimedTouches = nullptr) const;
    void setPaused(const Node* node, bool recursive, bool paused);
    // Numbers the subtree in drawing order (children below z 0, the node, the other children).
    static void numberInDrawingOrder(const Node* node, unsigned& next);

    void dispatchTouchEvent(EventTouch* event);
    void deliverTouchBegan(Touch* touch, const Snapshot& listeners, EventTouch* event,
                           TouchDelivery* adoptingDelivery);
    void deliverTouchUpdate(Touch* touch, const Snapshot& listeners, EventTouch* event,
                            TouchDelivery& delivery);
    void callTouchHandler(EventListenerTouchOneByOne* listener, EventTouch::Code code, Touch* touch,
                          EventTouch* event);
    TouchDelivery* findEndingDelivery(int touchId) const;
    void dispatchKeyboardEvent(Event* event);
    void dispatchCustom(EventCustom* event);

    std::vector<RefPtr<EventListener>> listeners_;
    std::unordered_map<const Node*, std::vector<EventListener*>> nodeListeners_;
    std::vector<TouchDelivery*> deliveries_;
    unsigned long long nextOrder_ = 0;
    bool enabled_ = true;
};

}  // namespace engine
