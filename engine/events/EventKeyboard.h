#pragma once

#include "engine/events/Event.h"

namespace engine {

// Key codes of the keys the game and the desktop host react to; a platform maps its own keys
// onto these. Other keys keep their platform's code, cast to KeyCode. Apart from Back and Menu
// the values are SDL's, so the mapping cannot clash with a key left as it is.
enum class KeyCode : int {
    None = 0,
    Back = 6,
    Menu = 18,
    Tab = 9,
    Enter = 13,
    Space = 32,
    Plus = 43,
    Minus = 45,
    P = 'p',
    Y = 'y',
    Z = 'z',
    Right = 0x4000004F,
    Left = 0x40000050,
    Down = 0x40000051,
    Up = 0x40000052,
    Ctrl = 0x400000E0,
    Shift = 0x400000E1,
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
