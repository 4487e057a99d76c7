#pragma once

#include "engine/core/Ref.h"

namespace engine {

class Node;

// Something that changes a node over time. The action manager steps it every frame once it
// runs on a node (Node::runAction) until it is done or stopped. Actions change their node only
// through its virtual setters, so subclass overrides (a sprite that counter-rotates its
// children) see every change.
//
// An action runs on one node at a time; to run the same effect elsewhere, clone it.
class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    // Called when the action starts (and again when a repeat restarts it).
    virtual void startWithTarget(Node* target);
    // Called when it finishes or is stopped; afterwards getTarget() is null.
    virtual void stop();
    virtual bool isDone() const = 0;
    // Advances by dt seconds of frame time.
    virtual void step(float dt) = 0;
    // Applies the state at `progress` (0 at the start, 1 at the end).
    virtual void update(float progress);
    // A fresh copy that has not started, autoreleased.
    virtual Action* clone() const = 0;

    Node* getTarget() const { return target_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Node* target_ = nullptr;

private:
    int tag_ = kInvalidTag;
};

// An action of a known duration in seconds; composites are built from these.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }

protected:
    float duration_ = 0;
};

// Spreads `update` over its duration from frame time. A zero duration completes on the first
// step.
class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    bool isDone() const override;
    void step(float dt) override;
    float getElapsed() const { return elapsed_; }

protected:
    explicit ActionInterval(float duration);

private:
    float elapsed_ = 0;
    bool stepped_ = false;
};

// Happens at once, on its first step.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    bool isDone() const override { return done_; }
    void step(float dt) override;

private:
    bool done_ = false;
};

}  // namespace engine
