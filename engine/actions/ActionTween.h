#pragma once

#include <string>

#include "engine/actions/Action.h"

namespace engine {

// Implemented by nodes that take tweened values: called every frame of the tween with the
// current value of the named key.
class ActionTweenDelegate {
public:
    virtual ~ActionTweenDelegate() = default;
    virtual void updateTweenAction(float value, const std::string& key) = 0;
};

// Moves a named value from `from` to `to` over the duration and reports it to the target,
// which must implement ActionTweenDelegate (otherwise the tween just waits out its time).
class ActionTween : public ActionInterval {
public:
    static ActionTween* create(float duration, const std::string& key, float from, float to);

    void startWithTarget(Node* target) override;
    void update(float progress) override;
    ActionTween* clone() const override;

private:
    ActionTween(float duration, const std::string& key, float from, float to)
        : ActionInterval(duration), key_(key), from_(from), to_(to) {}

    std::string key_;
    float from_;
    float to_;
    ActionTweenDelegate* delegate_ = nullptr;
};

}  // namespace engine
