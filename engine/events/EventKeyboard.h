#pragma once

#include "engine/events/Event.h"

namespace engine {

// Key codes of the keys the game reacts to; a platform maps its own keys onto these. Other
// keys keep their platform's code, cast to KeyCode.
enum class KeyCode : int {
    None = 0,
    Back = 6,
    Menu = 18,
};

class EventKeyboard : public Event {
public:
    EventKeyboard(KeyCode key, bool pressed)
        : Event(Type::Keyboard), key_(key), pressed_(pressed) {}

    KeyCode getKeyCode() const { return key_; }
    // True for a key press, false for its release.
    bool isPressed() const { return pressed_; }

private:
    KeyCode key_;
    bool pressed_;
};

}  // namespace engine
