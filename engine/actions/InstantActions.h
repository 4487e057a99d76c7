#pragma once

#include <functional>

#include "engine/actions/Action.h"

namespace engine {

// Calls a function once.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> function);

    void startWithTarget(Node* target) override;
    void update(float progress) override;
    CallFunc* clone() const override;

private:
    explicit CallFunc(std::function<void()> function) : function_(std::move(function)) {}

    std::function<void()> function_;
    bool called_ = false;
};

// Removes its node from the parent, with cleanup (which also stops this action).
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create();

    void update(float progress) override;
    RemoveSelf* clone() const override;
};

}  // namespace engine
