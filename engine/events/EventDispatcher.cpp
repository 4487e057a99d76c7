/*
 * Holds the registered listeners and delivers touch, keyboard and custom events to them. Each
 * delivery works on a snapshot from orderedListeners and checks isActive again before a call,
 * because handlers may add, remove or pause listeners while it runs. A touch-began offers the
 * touch to listeners, and those that claim it hear its moves and its end. Deliveries of moves and
 * ends are stacked in deliveries_, so that a touch-began dispatched from inside an end handler can
 * join the end in progress. Listener bookkeeping is split between listeners_, which owns, and
 * nodeListeners_, which indexes by node.
 */
#include "engine/events/EventDispatcher.h"

// EventDispatcher
//   - registration, removal, pausing
//   - delivery order (fixed priorities around the drawing order of nodes)
//   - touches (claims, swallowing, synthetic touch-began)
//   - keyboard and custom events

#include <algorithm>
#include <tuple>

#include "engine/core/Log.h"
#include "engine/events/EventCustom.h"
#include "engine/events/EventKeyboard.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTouch.h"
#include "engine/nodes/Node.h"

namespace engine {

EventDispatcher::EventDispatcher() = default;

EventDispatcher::~EventDispatcher() {
    removeAllEventListeners();
}

// --- registration ---------------------------------------------------------------------------

void EventDispatcher::addListener(EventListener* listener) {
    listener->registered_ = true;
    // The number grows with each registration. It breaks ties in the delivery order and tells a
    // running delivery which listeners came after it began.
    listener->order_ = nextOrder_++;
    listeners_.emplace_back(listener);
    if (listener->node_) {
        // The index holds plain pointers, while listeners_ holds the references. A listener must
        // therefore leave the index, through detach, before its reference is dropped.
        nodeListeners_[listener->node_].push_back(listener);
    }
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node) {
        logWarning("addEventListenerWithSceneGraphPriority: null listener or node ignored");
        return;
    }
    if (listener->registered_) {
        logWarning("addEventListener: the listener is already registered; ignored");
        return;
    }
    listener->node_ = node;
    listener->fixedPriority_ = 0;
    // setPaused reaches only listeners already bound, so one added to a paused node has to take
    // over the node's state here.
    listener->paused_ = node->isPaused();
    addListener(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    if (!listener) {
        return;
    }
    // The sign of the priority decides whether a listener comes before or after the node-bound
    // ones, and zero is the value those carry themselves.
    if (priority == 0) {
        logWarning("addEventListenerWithFixedPriority: priority 0 is reserved; ignored");
        return;
    }
    if (listener->registered_) {
        logWarning("addEventListener: the listener is already registered; ignored");
        return;
    }
    listener->node_ = nullptr;
    listener->fixedPriority_ = priority;
    listener->paused_ = false;
    addListener(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(
    const std::string& eventName, std::function<void(EventCustom*)> callback) {
    EventListenerCustom* listener = EventListenerCustom::create(eventName, std::move(callback));
    // Priority 1 places the callback after the node-bound listeners for the same event. The
    // returned pointer is what a caller passes to removeEventListener later.
    addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

// Undoes the registration except for the entry in listeners_, which the callers take out
// themselves. Clearing registered_ makes isActive false, so snapshots already being delivered skip
// the listener from then on.
void EventDispatcher::detach(EventListener* listener) {
    listener->registered_ = false;
    if (listener->type_ == EventListener::Type::TouchOneByOne) {
        // Old claims must not survive, or a listener registered again would hear touches it did
        // not accept.
        static_cast<EventListenerTouchOneByOne*>(listener)->claimed_.clear();
    }
    if (listener->node_) {
        auto it = nodeListeners_.find(listener->node_);
        if (it != nodeListeners_.end()) {
            std::erase(it->second, listener);
            // Empty lists are dropped, so the map has no entries for nodes that have lost their
            // last listener.
            if (it->second.empty()) {
                nodeListeners_.erase(it);
            }
        }
        listener->node_ = nullptr;
    }
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->registered_) {
        return;
    }
    // The extra reference keeps the listener alive through detach and the erase. If it is the last
    // one, the listener is destroyed at the end of the function, when both containers are
    // consistent again and its captures may call back here.
    RefPtr<EventListener> keep(listener);
    detach(listener);
    std::erase(listeners_, keep);
}

void EventDispatcher::removeEventListenersForTarget(const Node* node, bool recursive) {
    if (!node) {
        return;
    }
    auto it = nodeListeners_.find(node);
    if (it != nodeListeners_.end()) {
        // Copied because removeEventListener erases from this very list, and drops the map entry
        // with the last listener.
        const std::vector<EventListener*> bound = it->second;
        for (EventListener* listener : bound) {
            removeEventListener(listener);
        }
    }
    if (recursive) {
        for (const Node* child : node->getChildren()) {
            removeEventListenersForTarget(child, true);
        }
    }
}

void EventDispatcher::removeCustomEventListeners(const std::string& eventName) {
    // Matches are collected first, since removing one inside the loop would change listeners_
    // while it is being walked.
    std::vector<EventListener*> matching;
    for (const auto& listener : listeners_) {
        if (listener->type_ == EventListener::Type::Custom &&
            static_cast<EventListenerCustom*>(listener.get())->getEventName() == eventName) {
            matching.push_back(listener.get());
        }
    }
    for (EventListener* listener : matching) {
        removeEventListener(listener);
    }
}

void EventDispatcher::removeAllEventListeners() {
    // Swap first: releasing a listener may destroy what it captured, which may call back here.
    std::vector<RefPtr<EventListener>> all;
    all.swap(listeners_);
    for (const auto& listener : all) {
        detach(listener.get());
    }
    nodeListeners_.clear();
}

void EventDispatcher::setPaused(const Node* node, bool recursive, bool paused) {
    if (!node) {
        return;
    }
    auto it = nodeListeners_.find(node);
    if (it != nodeListeners_.end()) {
        // Listeners of fixed priority have no node and so are not affected by pausing.
        for (EventListener* listener : it->second) {
            listener->paused_ = paused;
        }
    }
    if (recursive) {
        for (const Node* child : node->getChildren()) {
            setPaused(child, true, paused);
        }
    }
}

void EventDispatcher::pauseEventListenersForTarget(const Node* node, bool recursive) {
    setPaused(node, recursive, true);
}

void EventDispatcher::resumeEventListenersForTarget(const Node* node, bool recursive) {
    setPaused(node, recursive, false);
}

std::vector<EventListener*> EventDispatcher::getListenersForTarget(const Node* node) const {
    auto it = nodeListeners_.find(node);
    return it == nodeListeners_.end() ? std::vector<EventListener*>{} : it->second;
}

// The single test for whether a listener may be called now. A node-bound listener also needs its
// node to be running, so it falls silent while the node is off the stage without being removed.
bool EventDispatcher::isActive(const EventListener* listener) const {
    return listener->registered_ && listener->enabled_ && !listener->paused_ &&
           (!listener->node_ || listener->node_->isRunning());
}

// --- delivery order -------------------------------------------------------------------------

void EventDispatcher::numberInDrawingOrder(const Node* node, unsigned& next) {
    // Numbers the tree as it is drawn: children with negative z first, then the node, then the
    // rest. A node with children at z -1 and 0 gives the first child 0, itself 1 and the second
    // child 2. The children must be sorted first, because the first loop stops at the first z that
    // is not negative.
    node->sortAllChildren();
    const std::vector<Node*>& children = node->children_;
    std::size_t i = 0;
    for (; i < children.size() && children[i]->localZOrder_ < 0; ++i) {
        numberInDrawingOrder(children[i], next);
    }
    node->drawingOrder_ = next++;
    for (; i < children.size(); ++i) {
        numberInDrawingOrder(children[i], next);
    }
}

EventDispatcher::Snapshot EventDispatcher::orderedListeners(
    EventListener::Type type, const std::string* eventName, unsigned long long orderLimit,
    const std::vector<int>* claimedTouches) const {
    // Filters the listeners, then sorts them. The snapshot holds references, so a listener removed
    // by a handler stays valid until the delivery ends.
    Snapshot chosen;
    bool anyBound = false;
    for (const auto& listener : listeners_) {
        // An order number at or above the limit belongs to a listener registered after the limit
        // was taken.
        if (listener->type_ != type || listener->order_ >= orderLimit ||
            !isActive(listener.get())) {
            continue;
        }
        if (eventName &&
            static_cast<EventListenerCustom*>(listener.get())->getEventName() != *eventName) {
            continue;
        }
        if (claimedTouches) {
            auto* touchListener = static_cast<EventListenerTouchOneByOne*>(listener.get());
            // One claimed id out of the list is enough here; deliverTouchUpdate checks the claim
            // again for each single touch.
            if (std::none_of(claimedTouches->begin(), claimedTouches->end(),
                             [touchListener](int id) { return touchListener->claims(id); })) {
                continue;
            }
        }
        anyBound = anyBound || listener->node_;
        chosen.push_back(listener);
    }
    // With fewer than two listeners there is nothing to order, which saves sorting and numbering
    // the node trees.
    if (chosen.size() < 2) {
        return chosen;
    }

    if (anyBound) {
        unsigned next = 0;
        std::vector<const Node*> roots;
        for (const auto& listener : chosen) {
            if (!listener->node_) {
                continue;
            }
            // Climbs to the top of the tree, so that drawing numbers can be compared across
            // branches. Each tree is numbered once, and all share the counter: if the first uses 0
            // to 9, the next starts at 10 and counts as drawn above it.
            const Node* root = listener->node_;
            while (root->getParent()) {
                root = root->getParent();
            }
            if (std::find(roots.begin(), roots.end(), root) == roots.end()) {
                roots.push_back(root);
                numberInDrawingOrder(root, next);
            }
        }
    }

    // Group 0: negative fixed priorities; 1: node-bound, top-drawn first; 2: positive ones.
    using Key = std::tuple<int, long long, unsigned long long>;
    // Keys compare by group, then by rank, then by registration. Listeners with priority -5, on
    // nodes drawn as number 3 and 7, and with priority 2 get (0,-5), (1,-3), (1,-7) and (2,2), and
    // so are called in the order -5, node 7, node 3, 2.
    std::vector<std::pair<Key, std::size_t>> keys;
    keys.reserve(chosen.size());
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        const EventListener* l = chosen[i].get();
        if (l->node_) {
            // The drawing number is widened to a signed type before it is negated; an unsigned
            // negation would wrap around.
            keys.push_back({{1, -static_cast<long long>(l->node_->drawingOrder_), l->order_}, i});
        } else {
            const int group = l->fixedPriority_ < 0 ? 0 : 2;
            keys.push_back({{group, l->fixedPriority_, l->order_}, i});
        }
    }
    std::sort(keys.begin(), keys.end());
    Snapshot ordered;
    ordered.reserve(chosen.size());
    for (const auto& entry : keys) {
        // Moving leaves an empty reference behind in chosen, which is fine as each index occurs
        // once in the keys.
        ordered.push_back(std::move(chosen[entry.second]));
    }
    return ordered;
}

// --- dispatch -------------------------------------------------------------------------------

void EventDispatcher::dispatchEvent(Event* event) {
    if (!enabled_ || !event) {
        return;
    }
    // The casts below trust the type value, so an event must be of the class that its type stands
    // for.
    switch (event->getType()) {
        case Event::Type::Touch:
            dispatchTouchEvent(static_cast<EventTouch*>(event));
            break;
        case Event::Type::Keyboard:
            dispatchKeyboardEvent(event);
            break;
        case Event::Type::Custom:
            dispatchCustom(static_cast<EventCustom*>(event));
            break;
    }
    // The target is meaningful only during a call; clearing it keeps an event that outlives the
    // dispatch from pointing at a node.
    event->currentTarget_ = nullptr;
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* userData) {
    EventCustom event(eventName, userData);
    dispatchEvent(&event);
}

void EventDispatcher::dispatchKeyboardEvent(Event* event) {
    auto* keyEvent = static_cast<EventKeyboard*>(event);
    const Snapshot listeners = orderedListeners(EventListener::Type::Keyboard);
    for (const auto& entry : listeners) {
        // An earlier handler may have removed, disabled or paused this listener since the snapshot
        // was taken.
        if (!isActive(entry.get())) {
            continue;
        }
        auto* listener = static_cast<EventListenerKeyboard*>(entry.get());
        const auto& handler =
            keyEvent->isPressed() ? listener->onKeyPressed : listener->onKeyReleased;
        if (handler) {
            event->currentTarget_ = listener->node_;
            handler(keyEvent->getKeyCode(), event);
        }
        if (event->isStopped()) {
            break;
        }
    }
}

void EventDispatcher::dispatchCustom(EventCustom* event) {
    const Snapshot listeners =
        orderedListeners(EventListener::Type::Custom, &event->getEventName());
    for (const auto& entry : listeners) {
        if (!isActive(entry.get())) {
            continue;
        }
        auto* listener = static_cast<EventListenerCustom*>(entry.get());
        if (listener->onEvent) {
            event->currentTarget_ = listener->node_;
            listener->onEvent(event);
        }
        if (event->isStopped()) {
            break;
        }
    }
}

// --- touches --------------------------------------------------------------------------------

EventDispatcher::TouchDelivery* EventDispatcher::findEndingDelivery(int touchId) const {
    // Searches from the innermost delivery outwards. Moves are skipped, so a touch-began sent from
    // a move handler is treated as a takeover of the touch and not as part of its end.
    for (auto it = deliveries_.rbegin(); it != deliveries_.rend(); ++it) {
        TouchDelivery* delivery = *it;
        if (delivery->code == EventTouch::Code::Moved) {
            continue;
        }
        const auto& ids = delivery->touchIds;
        if (std::find(ids.begin(), ids.end(), touchId) != ids.end()) {
            return delivery;
        }
    }
    return nullptr;
}

void EventDispatcher::callTouchHandler(EventListenerTouchOneByOne* listener, EventTouch::Code code,
                                       Touch* touch, EventTouch* event) {
    const std::function<void(Touch*, Event*)>* handler = nullptr;
    switch (code) {
        case EventTouch::Code::Moved:
            handler = &listener->onTouchMoved;
            break;
        case EventTouch::Code::Ended:
            handler = &listener->onTouchEnded;
            break;
        case EventTouch::Code::Cancelled:
            handler = &listener->onTouchCancelled;
            break;
        case EventTouch::Code::Began:
            return;
    }
    if (code != EventTouch::Code::Moved) {
        // The claim ends before the handler runs. The handler may dispatch a touch-began for the
        // same id, and a claim made by that would be lost if this came afterwards.
        listener->unclaim(touch->getId());
    }
    if (*handler) {
        event->currentTarget_ = listener->node_;
        // Copied: the handler may remove the listener, and with it the function.
        const auto call = *handler;
        call(touch, event);
    }
}

void EventDispatcher::deliverTouchBegan(Touch* touch, const Snapshot& listeners, EventTouch* event,
                                        TouchDelivery* adoptingDelivery) {
    // Offers the touch to one listener after another until one claims and swallows it or the event
    // is stopped. If A claims without swallowing and B then claims and swallows, both hold the
    // touch and C is not asked.
    for (const auto& entry : listeners) {
        if (entry->type_ != EventListener::Type::TouchOneByOne || !isActive(entry.get())) {
            continue;
        }
        auto* listener = static_cast<EventListenerTouchOneByOne*>(entry.get());
        bool claimed = false;
        if (listener->onTouchBegan) {
            event->currentTarget_ = listener->node_;
            const auto began = listener->onTouchBegan;
            claimed = began(touch, event);
        }
        // The handler may have removed its own listener. A claim recorded then would stay on it
        // after detach had cleared the others.
        if (claimed && listener->registered_) {
            listener->claim(touch->getId());
            if (adoptingDelivery) {
                // Noted so that deliverTouchUpdate can pass the end in progress on to this new
                // claimant, which is not in that delivery's snapshot order.
                adoptingDelivery->adopted.emplace_back(touch->getId(), listener);
            }
        }
        if (event->isStopped() || (claimed && listener->swallow_)) {
            break;
        }
    }
}

void EventDispatcher::deliverTouchUpdate(Touch* touch, const Snapshot& listeners, EventTouch* event,
                                         TouchDelivery& delivery) {
    const int id = touch->getId();
    const EventTouch::Code code = event->getCode();
    for (const auto& entry : listeners) {
        if (entry->type_ != EventListener::Type::TouchOneByOne || !isActive(entry.get())) {
            continue;
        }
        auto* listener = static_cast<EventListenerTouchOneByOne*>(entry.get());
        if (!listener->claims(id)) {
            continue;
        }
        // Read before the call, so that what the handler does to its listener does not change how
        // this pass goes on.
        const bool swallow = listener->swallow_;
        // Recorded before the call as well: if the handler sends the touch on and this listener
        // claims it again, the loop over the adopted claimants must already find it here.
        delivery.heard.emplace_back(id, listener);
        callTouchHandler(listener, code, touch, event);
        // This ends only the walk over the snapshot. The adopted claimants below are still called,
        // because they accepted the touch during this delivery and need to hear its end.
        if (event->isStopped() || swallow) {
            break;
        }
    }
    // Claimants that a synthetic touch-began made during this delivery hear it as well, each
    // once (a listener that claims its own handed-on touch again does not hear it twice).
    for (std::size_t i = 0; i < delivery.adopted.size(); ++i) {
        // The loop goes by index and copies the reference below, since a handler can cause further
        // adoptions, and growing the vector would invalidate iterators and references into it.
        if (delivery.adopted[i].first != id) {
            continue;
        }
        RefPtr<EventListenerTouchOneByOne> listener = delivery.adopted[i].second;
        const std::pair<int, const EventListener*> entry{id, listener.get()};
        if (std::find(delivery.heard.begin(), delivery.heard.end(), entry) !=
            delivery.heard.end()) {
            continue;
        }
        // The claim may be gone by now, for instance when an earlier handler removed the listener.
        if (isActive(listener.get()) && listener->claims(id)) {
            delivery.heard.push_back(entry);
            callTouchHandler(listener.get(), code, touch, event);
        }
    }
}

void EventDispatcher::dispatchTouchEvent(EventTouch* event) {
    // The copy holds its own references, so the touches outlive whatever the handlers do.
    const std::vector<RefPtr<Touch>> touches = event->getTouches();
    if (event->getCode() == EventTouch::Code::Began) {
        for (const RefPtr<Touch>& touch : touches) {
            const int id = touch->getId();
            // Example: A hears the end of touch 3 and dispatches a touch-began for 3 from its
            // handler. B claims it and is adopted, and once A's handler returns, the same end goes
            // on to B.
            if (TouchDelivery* ending = findEndingDelivery(id)) {
                // Those registered before the end's delivery began, in today's drawing order
                // (removed ones are inactive by now anyway).
                if (!ending->everyone) {
                    // Built on the first such touch-began and kept for the rest of the delivery,
                    // so repeated ones offer the touch to the same listeners in the same order.
                    ending->everyone = orderedListeners(EventListener::Type::TouchOneByOne, nullptr,
                                                        ending->orderLimit);
                }
                deliverTouchBegan(touch.get(), *ending->everyone, event, ending);
            } else {
                // A touch already down elsewhere is taken over by whoever claims it now.
                std::vector<RefPtr<EventListenerTouchOneByOne>> former;
                for (const auto& listener : listeners_) {
                    if (listener->type_ == EventListener::Type::TouchOneByOne) {
                        auto* touchListener =
                            static_cast<EventListenerTouchOneByOne*>(listener.get());
                        if (touchListener->claims(id)) {
                            // Claims are dropped before the touch is offered, so that a former
                            // holder has to accept it again to keep it. References are kept
                            // because handlers may remove these listeners meanwhile.
                            touchListener->unclaim(id);
                            former.emplace_back(touchListener);
                        }
                    }
                }
                const Snapshot listeners = orderedListeners(EventListener::Type::TouchOneByOne);
                deliverTouchBegan(touch.get(), listeners, event, nullptr);
                for (const auto& listener : former) {
                    // Former holders that did not claim again are told that the touch is lost to
                    // them. Those that claimed it anew go on without a cancel.
                    if (isActive(listener.get()) && !listener->claims(id) &&
                        listener->onTouchCancelled) {
                        // A separate event is used, so stopping the cancel does not stop the
                        // touch-began.
                        EventTouch cancel(EventTouch::Code::Cancelled, {touch});
                        cancel.currentTarget_ = listener->node_;
                        const auto cancelled = listener->onTouchCancelled;
                        cancelled(touch.get(), &cancel);
                    }
                }
            }
            // A stop during one touch also keeps the remaining touches of the event from being
            // offered.
            if (event->isStopped()) {
                break;
            }
        }
        return;
    }

    TouchDelivery delivery;
    delivery.code = event->getCode();
    // Listeners registered from here on get this number or a higher one, which keeps them out of
    // the list for touches handed on during this delivery.
    delivery.orderLimit = nextOrder_;
    for (const RefPtr<Touch>& touch : touches) {
        delivery.touchIds.push_back(touch->getId());
    }
    // Only the claimants of these touches hear them.
    const Snapshot listeners = orderedListeners(EventListener::Type::TouchOneByOne, nullptr,
                                                kNoOrderLimit, &delivery.touchIds);
    // The stack holds a pointer to the local delivery, so it must be popped before this function
    // returns. Dispatches nested in handlers push and pop their own entries on top of it.
    deliveries_.push_back(&delivery);
    for (const RefPtr<Touch>& touch : touches) {
        deliverTouchUpdate(touch.get(), listeners, event, delivery);
        if (event->isStopped()) {
            break;
        }
    }
    deliveries_.pop_back();
    // An ended touch is over for everyone, including listeners a stopped event never reached.
    if (event->getCode() != EventTouch::Code::Moved) {
        // Walks listeners_ and not the snapshot, so that claims made during the delivery are
        // cleared too. A leftover claim would make the next touch with the same id look like one
        // already held, and its holder would get a stray cancel.
        for (const auto& listener : listeners_) {
            if (listener->type_ == EventListener::Type::TouchOneByOne) {
                for (int id : delivery.touchIds) {
                    static_cast<EventListenerTouchOneByOne*>(listener.get())->unclaim(id);
                }
            }
        }
    }
}

}  // namespace engine
