#pragma once

#include <algorithm>
#include <functional>
#include <vector>

#include "engine/events/EventListener.h"

namespace engine {

class Event;
class Touch;

// Hears touches one at a time. `onTouchBegan` decides whether the listener claims the touch;
// only a claimant hears that touch's moves, end or cancellation. A swallowing claimant keeps
// the touch from the listeners after it.
class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    void setSwallowTouches(bool swallow) { swallow_ = swallow; }
    bool isSwallowTouches() const { return swallow_; }
    bool claims(int touchId) const {
        return std::find(claimed_.begin(), claimed_.end(), touchId) != claimed_.end();
    }
    // Drops the four handlers, so a dispatch still holding the listener calls nothing of an
    // owner that has gone.
    void clearHandlers() {
        onTouchBegan = nullptr;
        onTouchMoved = nullptr;
        onTouchEnded = nullptr;
        onTouchCancelled = nullptr;
    }

private:
    friend class EventDispatcher;

    EventListenerTouchOneByOne() : EventListener(Type::TouchOneByOne) {}
    void claim(int touchId) {
        if (!claims(touchId)) {
            claimed_.push_back(touchId);
        }
    }
    void unclaim(int touchId) { std::erase(claimed_, touchId); }

    bool swallow_ = false;
    std::vector<int> claimed_;
};

}  // namespace engine
