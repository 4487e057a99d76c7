#pragma once

#include "engine/core/Geometry.h"
#include "engine/events/EventKeyboard.h"

namespace engine {

// What the window reports, in the engine's terms: positions are in pixels of the phone frame
// (origin top-left, y down), keys are already the engine's key codes.
struct InputEvent {
    enum class Type {
        PointerDown,  // the mouse button or a finger went down
        PointerMove,
        PointerUp,
        PointerCancel,
        Wheel,           // `amount` notches, positive away from the user (zoom in)
        SecondaryClick,  // the right mouse button was clicked (released) at `position`
        KeyDown,
        KeyUp,
        Background,  // minimised, or the system sent the app to the background
        Foreground,
        Quit,
    };

    Type type = Type::Quit;
    // The mouse is pointer 0; fingers count from 1 as the window met them.
    int pointer = 0;
    Vec2 position;
    float amount = 0;
    KeyCode key = KeyCode::None;
};

}  // namespace engine
