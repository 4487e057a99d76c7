#pragma once

namespace engine {

class Node;

// The base of everything the event dispatcher delivers. A handler that calls
// `stopPropagation` keeps the event from the listeners after it.
class Event {
public:
    enum class Type { Touch, Keyboard, Custom };

    explicit Event(Type type) : type_(type) {}
    virtual ~Event() = default;

    Type getType() const { return type_; }
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }
    // The node of the listener being called (null for listeners of fixed priority).
    Node* getCurrentTarget() const { return currentTarget_; }

private:
    friend class EventDispatcher;

    Type type_;
    bool stopped_ = false;
    Node* currentTarget_ = nullptr;
};

}  // namespace engine
