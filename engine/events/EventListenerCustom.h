/*
 * Ties a public callback to one event name that is set at construction and has no setter, so a
 * listener for a different name has to be a new object obtained through create().
 */
#pragma once

#include <functional>
#include <string>

#include "engine/events/EventCustom.h"
#include "engine/events/EventListener.h"

namespace engine {

// Hears the custom events of one name.
class EventListenerCustom : public EventListener {
public:
    static EventListenerCustom* create(const std::string& eventName,
                                       std::function<void(EventCustom*)> callback);

    const std::string& getEventName() const { return eventName_; }
    std::function<void(EventCustom*)> onEvent;

private:
    explicit EventListenerCustom(std::string eventName)
        : EventListener(Type::Custom), eventName_(std::move(eventName)) {}

    std::string eventName_;
};

}  // namespace engine
