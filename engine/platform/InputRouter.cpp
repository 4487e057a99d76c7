/*
 * Translates window events one at a time into touches, key events, a custom event or hook calls.
 * Positions are converted from the phone frame to design coordinates on the way. The background
 * flag gates the input: while it is set, only lifecycle and quit events pass. The set of real
 * pointers down decides whether a wheel turn may be played as a pinch.
 */
#include "engine/platform/InputRouter.h"

#include <algorithm>
#include <cmath>

#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventKeyboard.h"

namespace engine {

InputRouter::InputRouter(Hooks hooks) : hooks_(std::move(hooks)) {}

InputRouter::~InputRouter() = default;

// Built on first use, so making a router does not reach for the director's event dispatcher.
TouchInput& InputRouter::touches() {
    if (!touches_) {
        touches_ = std::make_unique<TouchInput>(Director::getInstance().getEventDispatcher());
    }
    return *touches_;
}

void InputRouter::handle(const InputEvent& event) {
    Director& director = Director::getInstance();
    const bool isInput = event.type != InputEvent::Type::Background &&
                         event.type != InputEvent::Type::Foreground &&
                         event.type != InputEvent::Type::Quit;
    if (background_ && isInput) {
        return;
    }
    switch (event.type) {
        case InputEvent::Type::PointerDown:
            // A second down for a pointer already down is ignored, so each touch begins once.
            if (!touches().isDown(event.pointer)) {
                pointersDown_.insert(event.pointer);
                touches().down(event.pointer, director.convertFrameToDesign(event.position));
            }
            break;
        case InputEvent::Type::PointerMove:
            if (touches().isDown(event.pointer)) {
                touches().move(event.pointer, director.convertFrameToDesign(event.position));
            }
            break;
        case InputEvent::Type::PointerUp:
            // Erased before the check, so the pointer stops blocking pinches even if its touch is
            // already gone.
            pointersDown_.erase(event.pointer);
            if (touches().isDown(event.pointer)) {
                touches().up(event.pointer, director.convertFrameToDesign(event.position));
            }
            break;
        case InputEvent::Type::PointerCancel:
            pointersDown_.erase(event.pointer);
            if (touches().isDown(event.pointer)) {
                touches().cancel(event.pointer);
            }
            break;
        case InputEvent::Type::Wheel:
            pinch(director.convertFrameToDesign(event.position), event.amount);
            break;
        case InputEvent::Type::SecondaryClick: {
            Vec2 point = director.convertFrameToDesign(event.position);
            director.getEventDispatcher().dispatchCustomEvent(kSecondaryClickEvent, &point);
            break;
        }
        case InputEvent::Type::KeyDown:
        case InputEvent::Type::KeyUp: {
            EventKeyboard key(event.key, event.type == InputEvent::Type::KeyDown);
            director.getEventDispatcher().dispatchEvent(&key);
            break;
        }
        case InputEvent::Type::Background:
            if (!background_) {
                // The flag is set and the touches are cancelled before the hook runs, so the
                // delegate finds no touch still in progress. A repeated event, such as a minimise
                // followed by the system's own notice, does nothing.
                background_ = true;
                // Fingers that were down will not come back up.
                touches().cancelAll();
                pointersDown_.clear();
                if (hooks_.background) {
                    hooks_.background();
                }
            }
            break;
        case InputEvent::Type::Foreground:
            if (background_) {
                background_ = false;
                if (hooks_.foreground) {
                    hooks_.foreground();
                }
            }
            break;
        case InputEvent::Type::Quit:
            if (hooks_.quit) {
                hooks_.quit();
            }
            break;
    }
}

void InputRouter::pinch(const Vec2& center, float amount) {
    if (amount == 0 || !std::isfinite(amount)) {
        return;
    }
    // A real gesture in progress owns the touches; a synthetic pair would confuse it.
    if (!pointersDown_.empty()) {
        return;
    }
    // One notch in gives 200 * 1.1 = 220, so each finger moves from 100 to 110 points off the
    // centre; one notch out gives about 181.8. The clamp to 10 notches keeps the span between
    // about 77 and 519.
    const float to = kPinchSpan * std::pow(kZoomStep, std::clamp(amount, -10.f, 10.f));
    auto finger = [&center](float span, float side) { return center + Vec2(side * span / 2, 0); };
    TouchInput& input = touches();
    // Both fingers must be down before either moves, or the first move would be a one-finger drag.
    input.down(kPinchFirst, finger(kPinchSpan, -1));
    input.down(kPinchSecond, finger(kPinchSpan, 1));
    input.move(kPinchFirst, finger(to, -1));
    input.move(kPinchSecond, finger(to, 1));
    input.up(kPinchFirst, finger(to, -1));
    input.up(kPinchSecond, finger(to, 1));
}

}  // namespace engine
