/*
 * Drives a control with simulated touches and compares the names of the events it sends with the
 * expected sequence. The fixture's button reports to a logging handler registered for every event
 * type, and a listener on the scene below counts the touches that get past the button, so a test
 * can see both what was sent and what was claimed. Further tests call sendActions directly, change
 * registrations by target and event, even from inside a handler, and override the touch handlers
 * in a subclass. The log and the counter build up over a test, so loops over cases clear them
 * before each gesture.
 */
#include "engine/ui/Control.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/events/EventDispatcher.h"
#include "engine/events/EventKeyboard.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTouch.h"
#include "engine/nodes/Scene.h"
#include "engine/ui/ControlButton.h"
#include "tests/support/HeadlessDriver.h"

namespace {

using namespace engine;
using Ev = Control::EventType;

// Turns a single event into the short word used in the expected logs. A combination of several
// flags matches no case and comes out as "?", so the log would show it if a handler were ever
// called with a mask instead of one event.
const char* name(Ev e) {
    switch (e) {
        case Ev::TouchDown:
            return "down";
        case Ev::DragInside:
            return "dragIn";
        case Ev::DragOutside:
            return "dragOut";
        case Ev::DragEnter:
            return "enter";
        case Ev::DragExit:
            return "exit";
        case Ev::TouchUpInside:
            return "upIn";
        case Ev::TouchUpOutside:
            return "upOut";
        case Ev::TouchCancel:
            return "cancel";
        case Ev::ValueChanged:
            return "value";
    }
    return "?";
}

// The event types are bit flags, so one mask can register or remove a handler for all nine at
// once.
constexpr Ev kEveryEvent = Ev::TouchDown | Ev::DragInside | Ev::DragOutside | Ev::DragEnter |
                           Ev::DragExit | Ev::TouchUpInside | Ev::TouchUpOutside | Ev::TouchCancel |
                           Ev::ValueChanged;

// A 100 x 60 button centred at (200, 300) (covering x 150..250, y 270..330) that logs every
// event it sends, over a catch-all listener that logs the touches reaching it.
class ControlTest : public ::testing::Test {
protected:
    test::HeadlessDriver driver;
    Scene* scene = nullptr;
    ControlButton* button = nullptr;
    std::vector<std::string> log;
    int belowBegan = 0;

    void SetUp() override {
        scene = Scene::create();
        driver.run(scene);
        auto* below = EventListenerTouchOneByOne::create();
        // Returning false counts the touch without claiming it, so this listener hears only the
        // beginning of each touch, and one touch adds exactly one.
        below->onTouchBegan = [this](Touch*, Event*) {
            ++belowBegan;
            return false;
        };
        // The listener is ordered by the scene, the button's parent, so the button is asked first
        // and the count shows what it let through.
        driver.director().getEventDispatcher().addEventListenerWithSceneGraphPriority(below, scene);
        button = ControlButton::create();
        button->setPreferredSize(Size(100, 60));
        button->setPosition(Vec2(200, 300));
        // The scene serves as the key of this registration: later tests remove the handler by
        // naming the scene as the target.
        button->addTarget(
            scene,
            [this](Ref* sender, Ev e) {
                EXPECT_EQ(sender, button);
                log.push_back(name(e));
            },
            kEveryEvent);
        scene->addChild(button);
    }

    using Strings = std::vector<std::string>;
};

TEST_F(ControlTest, TouchesSendTheEventsOfTheirPath) {
    const Vec2 in(200, 300), out(400, 300);
    // Crossing the border sends two events for one move: "exit" and then "dragOut" on the way out,
    // "enter" and then "dragIn" on the way back. Further moves on the same side send only the drag
    // event.
    struct Case {
        const char* what;
        std::function<void(test::HeadlessDriver&)> gesture;
        Strings expected;
    };
    const Case cases[] = {
        {"tap", [&](auto& d) { d.tap(in); }, {"down", "upIn"}},
        {"release outside",
         [&](auto& d) {
             d.touchDown(in);
             d.touchMove(out);
             d.touchUp(out);
         },
         {"down", "exit", "dragOut", "upOut"}},
        {"leave and come back",
         [&](auto& d) {
             // Traced: down; a move of 5 inside gives "dragIn"; the move to x 400 gives "exit" and
             // "dragOut"; the next one outside gives only "dragOut"; coming back gives "enter" and
             // "dragIn"; the release gives "upIn".
             d.touchDown(in);
             d.touchMove(in + Vec2(5, 0));
             d.touchMove(out);
             d.touchMove(out + Vec2(5, 0));
             d.touchMove(in);
             d.touchUp(in);
         },
         {"down", "dragIn", "exit", "dragOut", "dragOut", "enter", "dragIn", "upIn"}},
        {"cancelled",
         [&](auto& d) {
             d.touchDown(in);
             d.touchCancel();
         },
         {"down", "cancel"}},
        {"begins outside", [&](auto& d) { d.drag(out, in, 2); }, {}},
        // The edge belongs to the button.
        {"on the edge", [&](auto& d) { d.tap(Vec2(150, 270)); }, {"down", "upIn"}},
    };
    // The same button runs through all the gestures, so each must leave it without a highlight and
    // ready for the next touch.
    for (const Case& c : cases) {
        log.clear();
        c.gesture(driver);
        EXPECT_EQ(log, c.expected) << c.what;
        EXPECT_FALSE(button->isHighlighted()) << c.what;
    }
}

TEST_F(ControlTest, HighlightFollowsTheTouchAndShowsInTheState) {
    driver.touchDown(Vec2(200, 300));
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_EQ(button->getState(), Control::State::Highlighted);
    // The touch is still held by the button here; only its highlight goes away, and it returns
    // when the finger does.
    driver.touchMove(Vec2(400, 300));
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_EQ(button->getState(), Control::State::Normal);
    driver.touchMove(Vec2(210, 300));
    EXPECT_TRUE(button->isHighlighted());
    driver.touchUp(Vec2(210, 300));
    EXPECT_FALSE(button->isHighlighted());

    button->setSelected(true);
    EXPECT_EQ(button->getState(), Control::State::Selected);
    // The button is still selected at this point, so this shows that disabled takes precedence
    // over selected.
    button->setEnabled(false);
    EXPECT_EQ(button->getState(), Control::State::Disabled);
}

TEST_F(ControlTest, ClaimedTouchesAreSwallowedUnlessToldOtherwise) {
    driver.tap(Vec2(200, 300));
    EXPECT_EQ(belowBegan, 0);
    // x 400 misses the button, which ends at 250, so the touch reaches the listener below.
    driver.tap(Vec2(400, 300));
    EXPECT_EQ(belowBegan, 1);
    button->setSwallowTouches(false);
    driver.tap(Vec2(200, 300));
    EXPECT_EQ(belowBegan, 2);
    // Two taps hit the button and one missed. Not swallowing a touch changes who else hears it,
    // not what the button sends.
    EXPECT_EQ(log, (Strings{"down", "upIn", "down", "upIn"}));
}

TEST_F(ControlTest, DisabledOrHiddenButtonsSendNothingAndClaimNothing) {
    struct Case {
        const char* what;
        // Each case pairs a change with its reversal, so the loop can show that the same button is
        // silent first and works again afterwards.
        std::function<void()> make;
        std::function<void()> undo;
    };
    Node* holder = Node::create();
    scene->addChild(holder);
    const Case cases[] = {
        {"disabled", [&] { button->setEnabled(false); }, [&] { button->setEnabled(true); }},
        {"hidden", [&] { button->setVisible(false); }, [&] { button->setVisible(true); }},
        {"hidden parent",
         [&] {
             // Removal drops the parent's reference, so the extra retain keeps the button alive
             // until the holder has taken it. Passing false skips the cleanup, which would drop
             // its touch listener.
             button->retain();
             button->removeFromParent(false);
             holder->addChild(button);
             button->release();
             // Only the parent is hidden; the button's own visible flag stays set, so the control
             // has to take its ancestors into account.
             holder->setVisible(false);
         },
         [&] { holder->setVisible(true); }},
    };
    for (const Case& c : cases) {
        log.clear();
        belowBegan = 0;
        c.make();
        driver.tap(Vec2(200, 300));
        EXPECT_EQ(log, Strings{}) << c.what;
        EXPECT_EQ(belowBegan, 1) << c.what << ": the touch goes on to what lies below";
        EXPECT_FALSE(button->isHighlighted()) << c.what;
        c.undo();
        driver.tap(Vec2(200, 300));
        EXPECT_EQ(log, (Strings{"down", "upIn"})) << c.what;
    }
}

TEST_F(ControlTest, DisablingDuringATouchSilencesTheRestOfIt) {
    driver.touchDown(Vec2(200, 300));
    // Disabling clears the highlight at once, and the touch that is under way sends nothing more,
    // not even "cancel".
    button->setEnabled(false);
    EXPECT_FALSE(button->isHighlighted());
    driver.touchMove(Vec2(210, 300));
    driver.touchUp(Vec2(210, 300));
    EXPECT_EQ(log, (Strings{"down"}));
}

TEST_F(ControlTest, OneTouchAtATime) {
    driver.touchDown(Vec2(200, 300), 1);
    // The second finger lands inside the button, but the button already follows the first one. It
    // does not claim this touch, which therefore goes on to the listener below, and its release
    // sends nothing.
    driver.touchDown(Vec2(210, 300), 2);
    driver.touchUp(Vec2(210, 300), 2);
    driver.touchUp(Vec2(200, 300), 1);
    EXPECT_EQ(log, (Strings{"down", "upIn"}));
    EXPECT_EQ(belowBegan, 1) << "the second finger was not claimed";
}

TEST_F(ControlTest, ARemovedAndReaddedButtonHearsTouchesAgain) {
    // Keeps the button alive while it has no parent.
    button->retain();
    button->removeFromParent();  // with cleanup: its listener is dropped
    driver.tap(Vec2(200, 300));
    scene->addChild(button);
    button->release();
    driver.tap(Vec2(200, 300));
    // Only the second tap is logged. The handler registered in the setup still works, so the
    // cleanup dropped the touch listener but not the registered actions.
    EXPECT_EQ(log, (Strings{"down", "upIn"}));
}

// A back key that "taps" the button, as screens do for their back or pause buttons.
TEST_F(ControlTest, SendActionsCallsTheRegisteredHandlersOfEachEvent) {
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [this](KeyCode key, Event*) {
        if (key == KeyCode::Back) {
            // No touch is involved: the handlers run directly from the key event, and the
            // highlight is not part of it.
            button->sendActions(Ev::TouchUpInside);
        }
    };
    driver.director().getEventDispatcher().addEventListenerWithSceneGraphPriority(keys, scene);
    driver.pressKey(KeyCode::Back);
    EXPECT_EQ(log, (Strings{"upIn"}));

    // Several events at once go out in a fixed order; a disabled control still sends.
    log.clear();
    button->setEnabled(false);
    // The mask names ValueChanged first, but a mask holds no order; the handler is called once per
    // event, with TouchDown first.
    button->sendActions(Ev::ValueChanged | Ev::TouchDown);
    EXPECT_EQ(log, (Strings{"down", "value"}));
}

TEST_F(ControlTest, RegistrationsCanBeRemovedByTargetAndEvent) {
    Ref other;
    int otherCalls = 0;
    button->addTarget(
        &other, [&otherCalls](Ref*, Ev) { ++otherCalls; }, Ev::TouchUpInside);
    EXPECT_TRUE(button->hasActionsFor(Ev::TouchUpInside));

    // A removal applies to the pair of target and event: the scene loses only this event, and the
    // other target keeps its handler for the same one.
    button->removeTarget(scene, Ev::TouchUpInside);
    driver.tap(Vec2(200, 300));
    EXPECT_EQ(log, (Strings{"down"})) << "the scene keeps its other events";
    EXPECT_EQ(otherCalls, 1);

    // A null target matches every target, so this clears all registrations, including the one
    // whose handler refers to a local counter of this test.
    button->removeTarget(nullptr, kEveryEvent);
    EXPECT_FALSE(button->hasActionsFor(Ev::TouchUpInside));
    driver.tap(Vec2(200, 300));
    EXPECT_EQ(otherCalls, 1);
}

TEST_F(ControlTest, HandlersMayChangeRegistrationsOrRemoveTheControlDuringASend) {
    Ref second;
    int secondCalls = 0;
    int addedCalls = 0;
    // Takes out the fixture's logging handler, so that the handler below is the first one to run.
    button->removeTarget(nullptr, kEveryEvent);
    button->addTarget(
        scene,
        [&](Ref*, Ev) {
            // The second handler is registered for the event being sent and has not had its turn
            // yet. The send must notice that it is gone, and must not reach the handler added
            // next, which is meant for later sends.
            button->removeTarget(&second, kEveryEvent);
            button->addTarget(
                scene, [&addedCalls](Ref*, Ev) { ++addedCalls; }, Ev::TouchUpInside);
            // This detaches the button while its own send is still running, so the button has to
            // outlive the call.
            button->removeFromParent();
        },
        Ev::TouchUpInside);
    button->addTarget(
        &second, [&secondCalls](Ref*, Ev) { ++secondCalls; }, Ev::TouchUpInside);
    driver.tap(Vec2(200, 300));
    EXPECT_EQ(secondCalls, 0) << "removed before its turn";
    EXPECT_EQ(addedCalls, 0) << "added during the send";
    // The pointer may still be used here because no frame has run since the removal. After the
    // next line it must not be touched.
    EXPECT_EQ(button->getParent(), nullptr);
    driver.advanceFrames(1);  // the removed button is released here
}

// A target whose method has the usual action signature.
class Screen : public Ref {
public:
    std::vector<Ev> heard;
    Ref* sender = nullptr;
    // Keeps the sender and the event, so the test can check that both arguments reach a member
    // function.
    void okBtnTouchUpInside(Ref* s, Control::EventType e) {
        sender = s;
        heard.push_back(e);
    }
};

TEST_F(ControlTest, MemberFunctionActions) {
    Screen screen;
    // The object is both the target of the registration and the instance on which the method is
    // called.
    button->addTarget(&screen, &Screen::okBtnTouchUpInside, Ev::TouchUpInside);
    driver.tap(Vec2(200, 300));
    EXPECT_EQ(screen.heard, (std::vector<Ev>{Ev::TouchUpInside}));
    EXPECT_EQ(screen.sender, button);
}

// A subclass that replaces the touch handling, as a slide switch does.
class Toggle : public Control {
public:
    // Creation takes the engine's usual steps: construct, init, then autorelease, which leaves the
    // caller without ownership. The toggle lives on because the scene keeps it as a child.
    static Toggle* create() {
        auto* t = new Toggle();
        t->init();
        t->autorelease();
        return t;
    }
    bool on = false;

protected:
    // Returning true claims the touch. The override sends nothing itself, so no "down" is heard.
    bool onTouchBegan(Touch* touch, Event*) override { return isEnabled() && isTouchInside(touch); }
    // Left empty on purpose, so that moves send none of the drag events a control would otherwise
    // send.
    void onTouchMoved(Touch*, Event*) override {}
    // Flips wherever the finger is lifted, since the position is not looked at.
    void onTouchEnded(Touch*, Event*) override {
        on = !on;
        sendActions(Ev::ValueChanged);
    }
};

TEST_F(ControlTest, SubclassesOverrideTheTouchHandlers) {
    Toggle* toggle = Toggle::create();
    // A plain control has no title or background to take a size from, so it needs one here for the
    // touch to land inside it.
    toggle->setContentSize(Size(80, 40));
    toggle->setPosition(Vec2(500, 500));
    std::vector<std::string> heard;
    toggle->addTarget(
        scene, [&heard](Ref*, Ev e) { heard.push_back(name(e)); }, kEveryEvent);
    scene->addChild(toggle);
    driver.drag(Vec2(500, 500), Vec2(530, 500), 3);
    EXPECT_TRUE(toggle->on);
    // The handler listens for every event, so hearing only "value" shows that the overrides
    // replaced the standard handling.
    EXPECT_EQ(heard, (Strings{"value"}));
}

}  // namespace
