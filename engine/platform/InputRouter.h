#pragma once

#include <functional>
#include <memory>
#include <set>

#include "engine/events/TouchInput.h"
#include "engine/platform/InputEvent.h"

namespace engine {

// Turns window input into the director's touches and keys, headless-testable:
//   - the mouse and each finger become one touch each (design coordinates);
//   - a wheel notch becomes a pinch around the pointer: two synthetic touches that go down
//     `kPinchSpan` apart, spread or close by the zoom step and lift, so the scroll view under
//     the pointer zooms with its own two-finger handling; none while a button or finger is down;
//   - a right click becomes the custom event kSecondaryClickEvent, its user data the design
//     point (an engine::Vec2 valid during the dispatch);
//   - keys go to the event dispatcher; background and foreground to the given hooks, once per
//     change. In the background no input reaches the game (what covers it, a video on a phone,
//     has it).
class InputRouter {
public:
    static constexpr float kPinchSpan = 200;
    // Each wheel notch scales the finger distance by this much.
    static constexpr float kZoomStep = 1.1f;
    static constexpr int kPinchFirst = 9001;
    static constexpr int kPinchSecond = 9002;
    static constexpr const char* kSecondaryClickEvent = "SecondaryClick";

    struct Hooks {
        std::function<void()> background;
        std::function<void()> foreground;
        std::function<void()> quit;
    };

    explicit InputRouter(Hooks hooks);
    ~InputRouter();

    void handle(const InputEvent& event);
    bool isInBackground() const { return background_; }

private:
    TouchInput& touches();
    void pinch(const Vec2& center, float amount);

    Hooks hooks_;
    std::unique_ptr<TouchInput> touches_;
    // Real pointers down (the synthetic pinch pair is not counted).
    std::set<int> pointersDown_;
    bool background_ = false;
};

}  // namespace engine
