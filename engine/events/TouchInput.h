#pragma once

#include <map>

#include "engine/core/Geometry.h"
#include "engine/core/RefPtr.h"
#include "engine/events/Touch.h"

namespace engine {

class EventDispatcher;

// Turns a platform's finger reports (an id and a position in design points) into touch events
// on the dispatcher, keeping each touch's start and previous positions. A report that does not
// fit the touch's state (a move of a finger that is not down, a second down) is reported and
// ignored, except that a down for an id already down first cancels the stale touch.
class TouchInput {
public:
    explicit TouchInput(EventDispatcher& dispatcher) : dispatcher_(dispatcher) {}

    void down(int id, const Vec2& location);
    void move(int id, const Vec2& location);
    void up(int id, const Vec2& location);
    void cancel(int id);
    // Cancels every touch that is down (the app lost focus).
    void cancelAll();

    bool isDown(int id) const { return touches_.count(id) > 0; }
    // The touch with this id while it is down, else null.
    Touch* getTouch(int id) const;

private:
    EventDispatcher& dispatcher_;
    std::map<int, RefPtr<Touch>> touches_;
};

}  // namespace engine
