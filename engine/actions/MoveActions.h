#pragma once

#include "engine/actions/Action.h"
#include "engine/core/Geometry.h"

namespace engine {

// Moves the node in a straight line from its position at the start to `position`.
class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float duration, const Vec2& position);

    void startWithTarget(Node* target) override;
    void update(float progress) override;
    MoveTo* clone() const override;

private:
    MoveTo(float duration, const Vec2& position) : ActionInterval(duration), end_(position) {}

    Vec2 end_;
    Vec2 start_;
};

// Moves the node by `delta`. The movement adds to other changes of the position made meanwhile
// (another move, the code), so two MoveBy actions running together add up.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);

    void startWithTarget(Node* target) override;
    void update(float progress) override;
    MoveBy* clone() const override;

private:
    MoveBy(float duration, const Vec2& delta) : ActionInterval(duration), delta_(delta) {}

    Vec2 delta_;
    Vec2 start_;
    Vec2 previous_;
};

}  // namespace engine
