/*
 * Sends touches through a headless driver and checks who hears them, and in what order, from a log
 * that the handlers write. A listener that returns true from onTouchBegan claims the touch and
 * gets its moves and its end; if it also swallows, listeners after it do not hear the touch. Node
 * listeners are served topmost first and fall silent when their node is removed or paused. The
 * second half sends a began event again for a touch already under way, from a handler, a timer or
 * the test itself, and checks how the rest of that touch changes hands.
 */
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouch.h"
#include "engine/events/EventTouch.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"
#include "tests/support/HeadlessDriver.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace engine;

// A scene of rectangles, each with a touch listener that claims touches beginning inside it
// (as a button does) and logs what it hears as "name began", "name ended" and so on.
class TouchDispatchTest : public ::testing::Test {
protected:
    std::vector<std::string> log;
    test::HeadlessDriver driver;
    Scene* scene = nullptr;

    void SetUp() override {
        scene = Scene::create();
        driver.run(scene);
    }
    EventDispatcher& dispatcher() { return driver.director().getEventDispatcher(); }

    // `claim` false: hears every began but claims none.
    EventListenerTouchOneByOne* listen(Node* node, const std::string& name, bool swallow,
                                       bool claim = true) {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallow);
        listener->onTouchBegan = [this, node, name, claim](Touch* touch, Event*) {
            // Logged before the position is tested, so a listener that turns the touch down still
            // shows up as "began".
            log.push_back(name + " began");
            // The touch comes in scene coordinates. In the node's own space the box is just (0, 0)
            // to its content size, however deeply it is nested.
            const Vec2 local = node->convertToNodeSpace(touch->getLocation());
            const Size& size = node->getContentSize();
            return claim && Rect(0, 0, size.width, size.height).containsPoint(local);
        };
        listener->onTouchMoved = [this, name](Touch*, Event*) { log.push_back(name + " moved"); };
        listener->onTouchEnded = [this, name](Touch*, Event*) { log.push_back(name + " ended"); };
        listener->onTouchCancelled = [this, name](Touch*, Event*) {
            log.push_back(name + " cancelled");
        };
        dispatcher().addEventListenerWithSceneGraphPriority(listener, node);
        return listener;
    }
    // The rect's origin is relative to the parent. Boxes with equal z are drawn in the order they
    // are added, so the later one is on top and hears touches first.
    Node* box(Node* parent, const Rect& rect, int z = 0) {
        Node* node = Node::create();
        node->setPosition(rect.origin);
        node->setContentSize(rect.size);
        parent->addChild(node, z);
        return node;
    }
};

TEST_F(TouchDispatchTest, OnlyTheClaimantHearsTheRestOfTheTouch) {
    Node* below = box(scene, Rect(0, 0, 100, 100));
    Node* above = box(scene, Rect(0, 0, 100, 100));
    listen(below, "below", false);
    listen(above, "above", false, false);

    // The drag moves in two steps, which gives the two "below moved" entries. "above" is asked
    // first, declines and then hears nothing more.
    driver.drag(Vec2(10, 10), Vec2(50, 50), 2);
    EXPECT_EQ(log, (std::vector<std::string>{"above began", "below began", "below moved",
                                             "below moved", "below ended"}));
}

TEST_F(TouchDispatchTest, SwallowingClaimantHidesTheTouchFromListenersBelow) {
    struct Case {
        bool swallow;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {true, {"top began", "top ended"}},
        {false, {"top began", "low began", "top ended", "low ended"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.swallow ? "swallowing" : "not swallowing");
        // Both cases share one fixture. Old log lines, or boxes left from the first case, would
        // otherwise appear in the second.
        log.clear();
        Node* low = box(scene, Rect(0, 0, 100, 100));
        Node* top = box(scene, Rect(0, 0, 100, 100));
        listen(low, "low", false);
        listen(top, "top", c.swallow);
        driver.tap(Vec2(5, 5));
        EXPECT_EQ(log, c.expected);
        scene->removeAllChildren();
    }
}

TEST_F(TouchDispatchTest, TouchesOutsideAreLeftToTheListenersBelow) {
    Node* low = box(scene, Rect(0, 0, 768, 1366));
    Node* button = box(scene, Rect(100, 100, 50, 50));
    listen(low, "scroll", true);
    // The button swallows, but only touches it claims. The tap at (300, 300) is outside its 100 to
    // 150 square, so it passes on to "scroll".
    listen(button, "button", true);
    driver.tap(Vec2(300, 300));
    EXPECT_EQ(log, (std::vector<std::string>{"button began", "scroll began", "scroll ended"}));
}

TEST_F(TouchDispatchTest, DeliveryOrderFollowsPrioritiesAndDrawingOrder) {
    // Drawing order: parent's z -1 child, parent, plain child, z 5 child, then `later`
    // (a sibling added after the parent).
    Node* parent = box(scene, Rect(0, 0, 10, 10));
    Node* under = box(parent, Rect(0, 0, 10, 10), -1);
    Node* child = box(parent, Rect(0, 0, 10, 10));
    Node* high = box(parent, Rect(0, 0, 10, 10), 5);
    Node* later = box(scene, Rect(0, 0, 10, 10));
    for (auto [node, name] :
         {std::pair{parent, "parent"}, std::pair{under, "under"}, std::pair{child, "child"},
          std::pair{high, "high"}, std::pair{later, "later"}}) {
        // Nobody claims or swallows, so one tap visits all listeners and the log shows the full
        // order.
        listen(node, name, false, false);
    }
    // Added out of order on purpose of the check: they must be sorted by value, with negative
    // priorities before the node listeners and positive ones after them. Node listeners go in
    // reverse drawing order.
    for (auto [priority, name] : {std::pair{5, "fixed 5"}, std::pair{-3, "fixed -3"},
                                  std::pair{1, "fixed 1"}, std::pair{-8, "fixed -8"}}) {
        auto* listener = EventListenerTouchOneByOne::create();
        // The init capture makes its own std::string. C++17 does not let a lambda capture a
        // structured binding by its plain name.
        listener->onTouchBegan = [this, name = std::string(name)](Touch*, Event*) {
            log.push_back(name);
            return false;
        };
        dispatcher().addEventListenerWithFixedPriority(listener, priority);
    }
    driver.tap(Vec2(1, 1));
    EXPECT_EQ(log, (std::vector<std::string>{"fixed -8", "fixed -3", "later began", "high began",
                                             "child began", "parent began", "under began",
                                             "fixed 1", "fixed 5"}));
}

TEST_F(TouchDispatchTest, ListenersHearNothingUnlessRunningEnabledAndUnpaused) {
    Node* holder = box(scene, Rect(0, 0, 100, 100));
    Node* inner = box(holder, Rect(0, 0, 100, 100));
    EventListenerTouchOneByOne* outerListener = listen(holder, "holder", false, false);
    listen(inner, "inner", false, false);
    // This node has no parent, so the RefPtr is what keeps it alive. It is never in the running
    // scene, and its listener must stay silent in all three taps.
    RefPtr<Node> loose = Node::create();
    listen(loose.get(), "loose", false, false);

    // `true` extends the pause to the children, so "inner" is silent as well.
    dispatcher().pauseEventListenersForTarget(holder, true);
    driver.tap(Vec2(1, 1));
    EXPECT_TRUE(log.empty());

    dispatcher().resumeEventListenersForTarget(holder, true);
    // Switches off one listener, not its node, so the child's listener still hears the tap.
    outerListener->setEnabled(false);
    driver.tap(Vec2(1, 1));
    EXPECT_EQ(log, std::vector<std::string>{"inner began"});

    log.clear();
    holder->removeFromParent(false);  // exits: paused with the node
    driver.tap(Vec2(1, 1));
    EXPECT_TRUE(log.empty());
}

TEST_F(TouchDispatchTest, ListenersAddedDuringADispatchWaitForTheNextOne) {
    Node* top = box(scene, Rect(0, 0, 100, 100), 1);
    Node* low = box(scene, Rect(0, 0, 100, 100));
    auto* adder = EventListenerTouchOneByOne::create();
    adder->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("adder began");
        // True only on the first call, when the log holds just this entry. On the second tap the
        // log already has three entries here, so nothing is added twice.
        if (log.size() == 1) {
            listen(top, "new", false, false);
        }
        return false;
    };
    dispatcher().addEventListenerWithSceneGraphPriority(adder, low);
    driver.tap(Vec2(1, 1));
    EXPECT_EQ(log, std::vector<std::string>{"adder began"});
    driver.tap(Vec2(1, 1));
    // From the second tap on, the new listener comes first, because its node has the higher z.
    EXPECT_EQ(log, (std::vector<std::string>{"adder began", "new began", "adder began"}));
}

TEST_F(TouchDispatchTest, ListenerRemovedDuringADispatchHearsNothingMore) {
    Node* top = box(scene, Rect(0, 0, 100, 100), 1);
    Node* low = box(scene, Rect(0, 0, 100, 100));
    listen(low, "low", false);
    auto* remover = EventListenerTouchOneByOne::create();
    remover->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("remover began");
        // "low" is next in line when its node goes. The dispatcher must skip it although it was
        // registered when this delivery began.
        low->removeFromParent();
        return true;
    };
    remover->onTouchEnded = [&](Touch*, Event*) { log.push_back("remover ended"); };
    dispatcher().addEventListenerWithSceneGraphPriority(remover, top);
    driver.tap(Vec2(1, 1));
    EXPECT_EQ(log, (std::vector<std::string>{"remover began", "remover ended"}));
}

TEST_F(TouchDispatchTest, ClaimantRemovedMidTouchHearsNoMore) {
    Node* button = box(scene, Rect(0, 0, 100, 100));
    listen(button, "button", true);
    driver.touchDown(Vec2(1, 1));
    // The claim has to end with the listener, so the move and the release that follow find nobody
    // to go to.
    button->removeFromParent();
    driver.touchMove(Vec2(20, 20));
    driver.touchUp(Vec2(20, 20));
    // One more frame, so that anything delivered late would show up in the log too.
    driver.advanceFrames(1);
    EXPECT_EQ(log, std::vector<std::string>{"button began"});
}

TEST_F(TouchDispatchTest, StopPropagationEndsTheDelivery) {
    Node* top = box(scene, Rect(0, 0, 100, 100), 1);
    Node* low = box(scene, Rect(0, 0, 100, 100));
    listen(low, "low", false, false);
    auto* stopper = EventListenerTouchOneByOne::create();
    stopper->onTouchBegan = [&](Touch*, Event* event) {
        log.push_back("stopper began");
        // The stopper does not claim the touch, so without this call the delivery would go on to
        // "low".
        event->stopPropagation();
        return false;
    };
    dispatcher().addEventListenerWithSceneGraphPriority(stopper, top);
    driver.tap(Vec2(1, 1));
    EXPECT_EQ(log, std::vector<std::string>{"stopper began"});
}

// --- synthetic touch-began ------------------------------------------------------------------

// An overlay covering the scene that claims and swallows every touch; `onEnded` and `onBegan`
// let a test run a step's completion from inside the handlers.
struct Overlay {
    // Both pointers own nothing. The tests use the node only while it is still in the scene.
    Node* node;
    EventListenerTouchOneByOne* listener;
};

// Builds on the box and listen helpers above and adds full-scene overlays and the means to send a
// began event for an existing touch.
class SyntheticTouchTest : public TouchDispatchTest {
protected:
    Overlay overlay(const std::string& name, std::function<void(Touch*)> onEnded = {}) {
        // At z 999 the overlay lies above the plain boxes. Of two overlays the one made later is
        // on top.
        Node* node = box(scene, Rect(0, 0, 768, 1366), 999);
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(true);
        listener->onTouchBegan = [this, name](Touch*, Event*) {
            log.push_back(name + " began");
            return true;
        };
        listener->onTouchMoved = [this, name](Touch*, Event*) { log.push_back(name + " moved"); };
        listener->onTouchEnded = [this, name, onEnded](Touch* touch, Event*) {
            log.push_back(name + " ended");
            // Calling an empty std::function throws, so the default of no callback has to be
            // tested for.
            if (onEnded) {
                onEnded(touch);
            }
        };
        dispatcher().addEventListenerWithSceneGraphPriority(listener, node);
        return {node, listener};
    }
    // Delivers a new began event for a touch that is already known. The dispatch happens within
    // this call, so the event can live on the stack, and listeners have claimed the touch or not
    // by the time it returns.
    void resend(Touch* touch) {
        EventTouch began(EventTouch::Code::Began, {RefPtr<Touch>(touch)});
        dispatcher().dispatchEvent(&began);
    }
};

TEST_F(SyntheticTouchTest, BeganSentDuringTheEndGoesToTheListenersBelowAndGetsTheEnd) {
    // A course step: its tap opens the next step (a new overlay on top), removes itself and
    // hands the touch on. The new overlay takes no part; the button below gets a whole tap.
    Node* button = box(scene, Rect(0, 0, 100, 100));
    listen(button, "button", true);
    Overlay first = overlay("step 1");
    first.listener->onTouchEnded = [&](Touch* touch, Event*) {
        log.push_back("step 1 ended");
        // The new overlay is added while the end is still being delivered, so its listener waits
        // for the next dispatch. That is why the resent began passes it by and reaches the button.
        overlay("step 2");
        // Must come before the resend: an overlay still in the scene would claim its own touch
        // again.
        first.node->removeFromParent();
        resend(touch);
    };

    driver.tap(Vec2(10, 10));
    // The button claims the resent began and then gets the end that is still under way, which
    // makes a whole tap.
    EXPECT_EQ(log, (std::vector<std::string>{"step 1 began", "step 1 ended", "button began",
                                             "button ended"}));

    // The next tap belongs to the new step.
    log.clear();
    driver.tap(Vec2(10, 10));
    EXPECT_EQ(log, (std::vector<std::string>{"step 2 began", "step 2 ended"}));
}

TEST_F(SyntheticTouchTest, BeganSentFromATimerHandsTheRestOfTheTouchToTheNewClaimant) {
    // A hold step: after half a second with the finger down it opens the next step, removes
    // itself and hands the touch on; the next step hears the rest of that touch.
    Node* button = box(scene, Rect(0, 0, 100, 100));
    listen(button, "button", true);
    Overlay first = overlay("hold");
    RefPtr<Touch> held;
    first.listener->onTouchBegan = [&](Touch* touch, Event*) {
        log.push_back("hold began");
        // Kept for the timer, which fires after this handler has returned and its `touch`
        // parameter is gone.
        held = touch;
        first.node->scheduleOnce(
            [&](float) {
                // No touch is being delivered when the timer fires, so this overlay can take part
                // at once. It claims and swallows the resent began, and the button hears nothing.
                overlay("paint");
                first.node->removeFromParent();
                resend(held.get());
            },
            0.5f, "TouchHoldMark");
        return true;
    };

    driver.touchDown(Vec2(10, 10));
    // Exactly the delay of the timer, so it has fired before the finger moves.
    driver.advance(0.5);
    driver.touchMove(Vec2(40, 10));
    driver.touchUp(Vec2(40, 10));
    EXPECT_EQ(
        log, (std::vector<std::string>{"hold began", "paint began", "paint moved", "paint ended"}));
}

TEST_F(SyntheticTouchTest, FormerClaimantThatLosesTheTouchIsCancelled) {
    Node* lower = box(scene, Rect(0, 0, 100, 100));
    listen(lower, "lower", true);
    driver.touchDown(Vec2(10, 10));
    // Fetches the live touch by the id the driver uses by default, as no handler here passes it
    // on.
    Touch* touch = driver.touchInput().getTouch(test::HeadlessDriver::kDefaultTouch);
    ASSERT_NE(touch, nullptr);
    overlay("upper");
    // "upper" claims and swallows the touch that "lower" still holds. "lower" may not be left
    // waiting for an end, so it hears a cancel after the new claim, and the release goes to
    // "upper" alone.
    resend(touch);
    driver.touchUp(Vec2(10, 10));
    EXPECT_EQ(log, (std::vector<std::string>{"lower began", "upper began", "lower cancelled",
                                             "upper ended"}));
}

TEST_F(SyntheticTouchTest, ListenerThatHandsItsTouchToItselfHearsTheEndOnce) {
    Node* button = box(scene, Rect(0, 0, 100, 100));
    listen(button, "button", false);
    Overlay again = overlay("again");
    // Without swallowing, the button below claims the touch as well, both on the first began and
    // on the resent one.
    again.listener->setSwallowTouches(false);
    again.listener->onTouchEnded = [&](Touch* touch, Event*) {
        log.push_back("again ended");
        // The overlay is still in the scene and claims its touch anew in the middle of the end.
        // The end already being delivered must not come back to it, or it would resend without
        // stopping.
        resend(touch);
    };
    driver.tap(Vec2(10, 10));
    EXPECT_EQ(log, (std::vector<std::string>{"again began", "button began", "again ended",
                                             "again began", "button began", "button ended"}));
    // The claim taken during the resend must be gone once the touch is over, even though no second
    // end was heard.
    EXPECT_FALSE(again.listener->claims(test::HeadlessDriver::kDefaultTouch));
}

TEST_F(SyntheticTouchTest, ToastPassesItsDismissingTapThrough) {
    // A toast's end handler removes the toast and hands the touch on.
    Node* button = box(scene, Rect(0, 0, 100, 100));
    listen(button, "button", true);
    Overlay toast = overlay("toast");
    toast.listener->onTouchEnded = [&](Touch* touch, Event*) {
        log.push_back("toast ended");
        // Removed before the resend so that the touch falls through to the button instead of back
        // to the toast.
        toast.node->removeFromParent();
        resend(touch);
    };
    driver.tap(Vec2(50, 50));
    driver.advanceFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"toast began", "toast ended", "button began",
                                             "button ended"}));
    // Only the button's box is left, so the toast has really gone from the scene.
    EXPECT_EQ(scene->getChildrenCount(), 1u);
}

}  // namespace
