/*
 * Feeds hand-made window events to an `InputRouter` and checks what comes out of the event
 * dispatcher and the three app hooks. The fixture starts a headless driver with a scene, then
 * registers a touch listener that writes phase, id and design position to `log_`; the router
 * counts background, foreground and quit calls in the fixture's counters. Tests call `handle` and
 * read `log_` by index, so the order of events matters as much as their number. The last test
 * stands apart and checks the table from SDL key codes to `KeyCode` without a fixture.
 */
#include "engine/platform/InputRouter.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/events/EventCustom.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTouch.h"
#include "engine/nodes/Scene.h"
#include "engine/platform/Window.h"
#include "tests/support/HeadlessDriver.h"

namespace engine {
namespace {

// A frame of 384 x 683 pixels shows the 768 x 1366 design: one pixel is two points.
class InputRouterTest : public ::testing::Test {
protected:
    // The driver must be running its scene before any event is handled, because the touch listener
    // is registered with that driver's dispatcher. `options()` is static, so it can be called here
    // while the fixture is still being built.
    InputRouterTest() : driver_(options()) {
        scene_ = Scene::create();
        driver_.run(scene_);
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](Touch* t, Event*) {
            // Location is stored in design points, not the frame pixels that went in. The phase
            // letter makes the order of callbacks visible in one list.
            log_.push_back({'b', t->getId(), t->getLocation()});
            // True claims the touch, by the convention of one-by-one listeners, so that its later
            // phases come here too.
            return true;
        };
        listener->onTouchMoved = [this](Touch* t, Event*) {
            log_.push_back({'m', t->getId(), t->getLocation()});
        };
        listener->onTouchEnded = [this](Touch* t, Event*) {
            log_.push_back({'e', t->getId(), t->getLocation()});
        };
        listener->onTouchCancelled = [this](Touch* t, Event*) {
            log_.push_back({'c', t->getId(), t->getLocation()});
        };
        driver_.director().getEventDispatcher().addEventListenerWithFixedPriority(listener, 1);
    }
    static test::DriverOptions options() {
        test::DriverOptions o;
        o.frameSize = Size(384, 683);
        return o;
    }
    // Builds an event in frame pixels with y growing downwards. The tests expect design points
    // with y growing upwards, so the flip is part of what they check.
    static InputEvent pointer(InputEvent::Type type, int id, Vec2 at) {
        InputEvent e;
        e.type = type;
        e.pointer = id;
        e.position = at;
        return e;
    }

    struct Seen {
        char phase;
        int id;
        Vec2 at;
    };
    // Declared before `router_`, so the driver is built first and destroyed last.
    test::HeadlessDriver driver_;
    Scene* scene_ = nullptr;
    std::vector<Seen> log_;
    int backgrounds_ = 0, foregrounds_ = 0, quits_ = 0;
    // The hooks are given in the order background, foreground, quit. They hold `this`, and the
    // counters they raise are declared above, so they are set to zero before the router exists.
    InputRouter router_{
        {[this] { ++backgrounds_; }, [this] { ++foregrounds_; }, [this] { ++quits_; }}};
};

TEST_F(InputRouterTest, PointersBecomeTouchesInDesignPoints) {
    // The bottom edge of the frame, y = 683, becomes design y = (683 - 683) x 2 = 0, and x = 10
    // becomes 20. The move to (20, 583) gives (40, 200) in the same way.
    router_.handle(pointer(InputEvent::Type::PointerDown, 0, Vec2(10, 683)));
    router_.handle(pointer(InputEvent::Type::PointerMove, 0, Vec2(20, 583)));
    router_.handle(pointer(InputEvent::Type::PointerUp, 0, Vec2(20, 583)));
    // A move with no button down is no touch.
    router_.handle(pointer(InputEvent::Type::PointerMove, 0, Vec2(30, 30)));
    // Stops the test before the indexing below if a touch is absent. It also proves that the
    // fourth event, the move after the release, added nothing.
    ASSERT_EQ(log_.size(), 3u);
    EXPECT_EQ(log_[0].phase, 'b');
    EXPECT_EQ(log_[0].at, Vec2(20, 0));
    EXPECT_EQ(log_[1].at, Vec2(40, 200));
    EXPECT_EQ(log_[2].phase, 'e');
}

// One wheel event must yield a whole two-finger gesture within a single `handle` call: two begins,
// two moves, two ends. The entries come in pairs, left finger first, so 0 and 1 are the start, 2
// and 3 the spread, 4 and 5 the release.
TEST_F(InputRouterTest, AWheelNotchPinchesAroundThePointer) {
    InputEvent wheel;
    wheel.type = InputEvent::Type::Wheel;
    wheel.position = Vec2(192, 341.5f);  // the design centre (384, 683)
    wheel.amount = 1;
    router_.handle(wheel);
    ASSERT_EQ(log_.size(), 6u);
    const float half = InputRouter::kPinchSpan / 2;
    EXPECT_EQ(log_[0].at, Vec2(384 - half, 683));
    EXPECT_EQ(log_[1].at, Vec2(384 + half, 683));
    // Spread by the zoom step: zooming in.
    const float spread = half * InputRouter::kZoomStep;
    // Compared with a tolerance because the scaled positions pass through floating-point
    // conversion from points to pixels or back; the starting positions above are compared exactly.
    EXPECT_NEAR(log_[2].at.x, 384 - spread, 1e-3);
    EXPECT_NEAR(log_[3].at.x, 384 + spread, 1e-3);
    EXPECT_EQ(log_[4].phase, 'e');
    EXPECT_EQ(log_[5].phase, 'e');

    // Emptied so that the indices start again at 0 for the second gesture.
    log_.clear();
    wheel.amount = -2;
    router_.handle(wheel);
    ASSERT_EQ(log_.size(), 6u);
    // Index 0 is where the left finger starts and 2 is where it moves to. A larger x means it went
    // right, towards the centre, so the sign of `amount` sets the direction.
    EXPECT_GT(log_[2].at.x, log_[0].at.x);  // fingers close: zooming out
}

TEST_F(InputRouterTest, NoPinchWhileARealPointerIsDown) {
    router_.handle(pointer(InputEvent::Type::PointerDown, 1, Vec2(100, 100)));
    InputEvent wheel;
    wheel.type = InputEvent::Type::Wheel;
    wheel.amount = 1;
    router_.handle(wheel);
    // The one entry is the real touch's begin. A pinch would have added six more and mixed
    // synthetic fingers with the one held down.
    EXPECT_EQ(log_.size(), 1u);
}

TEST_F(InputRouterTest, BackgroundAndForegroundReachTheHooksOncePerChange) {
    router_.handle(pointer(InputEvent::Type::PointerDown, 0, Vec2(100, 100)));
    InputEvent e;
    // Repeated states must be ignored: of the five events only the first, third and fifth change
    // anything, which gives two backgrounds and one foreground. The last background finds no touch
    // left to cancel, so the log stays at two entries.
    for (InputEvent::Type type :
         {InputEvent::Type::Background, InputEvent::Type::Background, InputEvent::Type::Foreground,
          InputEvent::Type::Foreground, InputEvent::Type::Background}) {
        e.type = type;
        router_.handle(e);
    }
    EXPECT_EQ(backgrounds_, 2);
    EXPECT_EQ(foregrounds_, 1);
    // The touch that was down when the app went away is cancelled.
    ASSERT_EQ(log_.size(), 2u);
    EXPECT_EQ(log_[1].phase, 'c');
}

// While something else has the screen (a video), touches, keys and clicks reach nothing.
TEST_F(InputRouterTest, NoInputReachesTheGameInTheBackground) {
    std::vector<KeyCode> keys;
    auto* listener = EventListenerKeyboard::create();
    // Only releases are recorded, since the test sends a key-up alone.
    listener->onKeyReleased = [&keys](KeyCode k, Event*) { keys.push_back(k); };
    driver_.director().getEventDispatcher().addEventListenerWithFixedPriority(listener, 1);
    int clicks = 0;
    driver_.director().getEventDispatcher().addCustomEventListener(
        InputRouter::kSecondaryClickEvent, [&clicks](EventCustom*) { ++clicks; });
    InputEvent e;
    e.type = InputEvent::Type::Background;
    router_.handle(e);
    // A full press and release, so neither half may slip through while the router is in the
    // background.
    router_.handle(pointer(InputEvent::Type::PointerDown, 0, Vec2(100, 100)));
    router_.handle(pointer(InputEvent::Type::PointerUp, 0, Vec2(100, 100)));
    router_.handle(pointer(InputEvent::Type::SecondaryClick, 0, Vec2(100, 100)));
    e.type = InputEvent::Type::KeyUp;
    e.key = KeyCode::Back;
    router_.handle(e);
    EXPECT_TRUE(log_.empty());
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(clicks, 0);

    // Input must work again after the return. The single begin also shows that the dropped events
    // were not kept and replayed.
    e.type = InputEvent::Type::Foreground;
    router_.handle(e);
    router_.handle(pointer(InputEvent::Type::PointerDown, 0, Vec2(100, 100)));
    EXPECT_EQ(log_.size(), 1u);
}

TEST_F(InputRouterTest, ARightClickIsACustomEventAtItsDesignPoint) {
    std::vector<Vec2> clicks;
    // The event carries a pointer to the position as user data. The callback copies the `Vec2` at
    // once, so the check does not depend on how long the pointed-to value lives.
    driver_.director().getEventDispatcher().addCustomEventListener(
        InputRouter::kSecondaryClickEvent,
        [&clicks](EventCustom* e) { clicks.push_back(*static_cast<Vec2*>(e->getUserData())); });
    router_.handle(pointer(InputEvent::Type::SecondaryClick, 0, Vec2(10, 683)));
    EXPECT_EQ(clicks, std::vector<Vec2>{Vec2(20, 0)});
    EXPECT_TRUE(log_.empty());  // no touch
}

TEST_F(InputRouterTest, KeysReachKeyboardListeners) {
    std::vector<std::pair<KeyCode, bool>> keys;
    auto* listener = EventListenerKeyboard::create();
    // The flag is true for a press and false for a release, so a mixed-up callback shows in the
    // comparison.
    listener->onKeyPressed = [&keys](KeyCode k, Event*) { keys.emplace_back(k, true); };
    listener->onKeyReleased = [&keys](KeyCode k, Event*) { keys.emplace_back(k, false); };
    driver_.director().getEventDispatcher().addEventListenerWithFixedPriority(listener, 1);
    InputEvent e;
    e.type = InputEvent::Type::KeyDown;
    e.key = KeyCode::Back;
    router_.handle(e);
    e.type = InputEvent::Type::KeyUp;
    // A release of a key that was never pressed is still passed on; the router does not pair the
    // two.
    e.key = KeyCode::Menu;
    router_.handle(e);
    EXPECT_EQ(keys, (std::vector<std::pair<KeyCode, bool>>{{KeyCode::Back, true},
                                                           {KeyCode::Menu, false}}));
    e.type = InputEvent::Type::Quit;
    router_.handle(e);
    EXPECT_EQ(quits_, 1);
}

TEST(KeyMappingTest, BackAndMenuKeysComeFromTheirDesktopKeys) {
    // SDL key codes: Escape, Backspace, AC Back; F1, Menu, Application; a letter.
    struct Case {
        int sdlKey;
        KeyCode key;
    };
    // Several keys may share one code, as 27 and 8 both give `Back`. A letter with no entry of its
    // own keeps its value, so 'a' comes out as the number of 'a'.
    for (const Case& c :
         {Case{27, KeyCode::Back}, Case{8, KeyCode::Back}, Case{0x4000010E, KeyCode::Back},
          Case{0x4000003A, KeyCode::Menu}, Case{0x40000076, KeyCode::Menu},
          Case{0x40000065, KeyCode::Menu}, Case{'a', static_cast<KeyCode>('a')},
          // Play keys: either modifier, the keypad's keys, '=' as '+'.
          Case{0x400000E5, KeyCode::Shift}, Case{0x400000E4, KeyCode::Ctrl},
          Case{0x40000058, KeyCode::Enter}, Case{'=', KeyCode::Plus},
          Case{0x40000057, KeyCode::Plus}, Case{0x40000056, KeyCode::Minus},
          Case{0x40000052, KeyCode::Up}, Case{' ', KeyCode::Space}}) {
        EXPECT_EQ(keyCodeForSdlKey(c.sdlKey), c.key) << std::hex << c.sdlKey;
    }
}

}  // namespace
}  // namespace engine
