#pragma once

#include "engine/core/Ref.h"

namespace engine {

class Node;

// The base of all listeners. A listener is registered with the event dispatcher either bound
// to a node (scene-graph priority: it hears events only while the node is running and not
// paused, and the node drawn on top hears first) or with a fixed priority (lower numbers
// first; negative ones before all node-bound listeners, positive ones after them).
class EventListener : public Ref {
public:
    enum class Type { TouchOneByOne, Keyboard, Custom };

    Type getType() const { return type_; }

    // A disabled listener hears nothing; it keeps its registration.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    // Paused with its node.
    bool isPaused() const { return paused_; }
    bool isRegistered() const { return registered_; }
    // Null for listeners of fixed priority.
    Node* getAssociatedNode() const { return node_; }
    int getFixedPriority() const { return fixedPriority_; }

protected:
    explicit EventListener(Type type) : type_(type) {}

private:
    friend class EventDispatcher;

    Type type_;
    bool enabled_ = true;
    bool paused_ = false;
    bool registered_ = false;
    Node* node_ = nullptr;
    int fixedPriority_ = 0;
    unsigned long long order_ = 0;
};

}  // namespace engine
