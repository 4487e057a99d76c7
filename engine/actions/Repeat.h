#pragma once

#include "engine/actions/Action.h"
#include "engine/core/RefPtr.h"

namespace engine {

// Runs an action `times` times in a row.
class Repeat : public ActionInterval {
public:
    // Null for a null action.
    static Repeat* create(FiniteTimeAction* action, unsigned times);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float progress) override;
    Repeat* clone() const override;

private:
    Repeat(FiniteTimeAction* action, unsigned times);

    RefPtr<FiniteTimeAction> inner_;
    unsigned times_;
    unsigned completed_ = 0;
};

// Runs an action again and again until stopped; time left over at the end of one round goes to
// the next.
class RepeatForever : public Action {
public:
    // Null for a null action.
    static RepeatForever* create(ActionInterval* action);

    void startWithTarget(Node* target) override;
    void stop() override;
    bool isDone() const override { return false; }
    void step(float dt) override;
    RepeatForever* clone() const override;

private:
    explicit RepeatForever(ActionInterval* action);

    RefPtr<ActionInterval> inner_;
};

}  // namespace engine
