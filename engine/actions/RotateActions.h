#pragma once

#include "engine/actions/Action.h"

namespace engine {

// Turns the node to an angle in degrees (clockwise positive) the short way round: from 350 to
// 10 it turns 20 degrees clockwise, ending at 370.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees);

    void startWithTarget(Node* target) override;
    void update(float progress) override;
    RotateTo* clone() const override;

private:
    RotateTo(float duration, float degrees) : ActionInterval(duration), end_(degrees) {}

    float end_;
    float start_ = 0;
    float delta_ = 0;
};

// Turns the node by an angle in degrees (clockwise positive) from where it is at the start.
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees);

    void startWithTarget(Node* target) override;
    void update(float progress) override;
    RotateBy* clone() const override;

private:
    RotateBy(float duration, float degrees) : ActionInterval(duration), delta_(degrees) {}

    float delta_;
    float start_ = 0;
};

}  // namespace engine
