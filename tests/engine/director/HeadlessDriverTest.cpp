/*
 * Tests the test driver itself: finding nodes, and turning taps, holds, drags and pinches into
 * touches and frames of simulated time. The fixture builds a scene with a button inside a scaled
 * panel and a cell at the origin, both listening for touches. Gestures then pass through the real
 * event dispatcher, and the tests read the counters and positions the listeners record. Expected
 * times follow from a frame of 1/60 second.
 */
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouch.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"
#include "tests/support/HeadlessDriver.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

using namespace engine;

// A board-like scene: a button that logs taps, and a cell that starts a one-second hold timer
// on touch began and cancels it on a large move or the end.
class HeadlessDriverTest : public ::testing::Test {
protected:
    test::HeadlessDriver driver;
    // The node pointers are borrowed: the scene graph keeps the nodes alive while the scene runs.
    Scene* scene = nullptr;
    Node* button = nullptr;
    Node* cell = nullptr;
    int taps = 0;
    int holds = 0;
    std::vector<Vec2> moves;

    void SetUp() override {
        scene = Scene::create();
        driver.run(scene);

        Node* panel = Node::create();
        panel->setPosition(Vec2(400, 600));
        // The scale sits on the parent, so the button's place on screen differs from its own
        // position: 400 + 2 * 100 = 500 for its parent offset without the anchor would be wrong to
        // assume, as tests use the driver's world centre.
        panel->setScale(2);
        scene->addChild(panel);
        button = Node::create();
        button->setContentSize(Size(50, 20));
        button->setAnchorPoint(Vec2(0.5f, 0.5f));
        button->setPosition(Vec2(100, 100));
        panel->addChild(button, 0, "ok");
        listen(
            button, [this](Touch*) { ++taps; }, nullptr);

        cell = Node::create();
        cell->setContentSize(Size(120, 120));
        scene->addChild(cell, 0, "cell");
        // The handler for the end comes first and the one for the beginning second. Both use the
        // same timer key, so lifting the finger cancels the hold that touching started.
        listen(
            cell, [this](Touch*) { cell->unschedule("TouchHoldMark"); },
            [this](Touch*) {
                cell->scheduleOnce([this](float) { ++holds; }, 1.0f, "TouchHoldMark");
            });
    }

    // The began handler may be null, but the ended handler is called without a check and must be
    // set.
    void listen(Node* node, std::function<void(Touch*)> ended, std::function<void(Touch*)> began) {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(true);
        listener->onTouchBegan = [node, began](Touch* touch, Event*) {
            // Converting to node space undoes the panel's position and scale, so the hit test can
            // use the plain content size. A touch at (600, 800) becomes (25, 10), the middle of
            // the 50 x 20 button.
            const Vec2 p = node->convertToNodeSpace(touch->getLocation());
            const Size& s = node->getContentSize();
            if (!Rect(0, 0, s.width, s.height).containsPoint(p)) {
                // A refused touch brings this listener no move or end events, so moves holds just
                // those of touches that began on a node.
                return false;
            }
            if (began) {
                began(touch);
            }
            return true;
        };
        listener->onTouchMoved = [this](Touch* touch, Event*) {
            moves.push_back(touch->getLocation());
        };
        listener->onTouchEnded = [ended](Touch* touch, Event*) { ended(touch); };
        driver.director().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener,
                                                                                      node);
    }
};

TEST_F(HeadlessDriverTest, TapsANodeByNameWhereverItIsDrawn) {
    // Inside a panel scaled by 2 at (400, 600): the button's centre is at (600, 800).
    EXPECT_EQ(test::HeadlessDriver::worldCenter(driver.find("ok")), Vec2(600, 800));
    EXPECT_TRUE(driver.tap("ok"));
    EXPECT_EQ(taps, 1);
    driver.tap(Vec2(10, 900));  // nowhere
    EXPECT_EQ(taps, 1);
}

TEST_F(HeadlessDriverTest, TappingAMissingOrHiddenNodeFailsTheTest) {
    EXPECT_NONFATAL_FAILURE(driver.tap("no such node"), "no node named \"no such node\"");
    // Hiding the panel is enough: a node counts as hidden when its parent is, even if its own flag
    // is still set.
    button->getParent()->setVisible(false);
    EXPECT_NONFATAL_FAILURE(driver.tap("ok"), "\"ok\" is hidden");
    // The driver reports the failure without sending a touch.
    EXPECT_EQ(taps, 0);
}

TEST_F(HeadlessDriverTest, HoldRunsTimersForItsWholeDuration) {
    driver.hold(Vec2(60, 60), 0.9);
    EXPECT_EQ(holds, 0);
    // The first hold ended at 0.9 seconds and its timer was cancelled, so this one counts from
    // zero. It also shows that a hold exactly as long as the timer still fires it.
    driver.hold(Vec2(60, 60), 1.0);
    EXPECT_EQ(holds, 1);
    EXPECT_NEAR(driver.elapsed(), 1.9, 1e-9);
}

TEST_F(HeadlessDriverTest, DragMovesInEqualStepsOneFrameApart) {
    // The drag has to start on the cell, or no listener would accept it and record moves. Each
    // step is a quarter of the way, (25, 12.5), so the first move is at (35, 22.5) and the last
    // exactly at the target.
    driver.drag(Vec2(10, 10), Vec2(110, 60), 4);
    ASSERT_EQ(moves.size(), 4u);
    EXPECT_EQ(moves[0], Vec2(35, 22.5f));
    EXPECT_EQ(moves[3], Vec2(110, 60));
    EXPECT_NEAR(driver.elapsed(), 4 / 60.0, 1e-9);
}

TEST_F(HeadlessDriverTest, PinchMovesTwoFingersApart) {
    // Keyed by touch id, which keeps the two fingers' paths apart however their events interleave.
    std::map<int, std::vector<float>> xs;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    listener->onTouchMoved = [&xs](Touch* t, Event*) {
        xs[t->getId()].push_back(t->getLocation().x);
    };
    driver.director().getEventDispatcher().addEventListenerWithFixedPriority(listener, -1);
    // The distance grows from 100 to 300 in two steps around x = 300. The fingers start at 250 and
    // 350, are 200 apart at 200 and 400 after the first step, and end at 150 and 450.
    driver.pinch(Vec2(300, 300), 100, 300, 2);
    ASSERT_EQ(xs.size(), 2u);
    EXPECT_EQ(xs.begin()->second, (std::vector<float>{200, 150}));
    EXPECT_EQ(xs.rbegin()->second, (std::vector<float>{400, 450}));
}

TEST_F(HeadlessDriverTest, FindsNodesByNameTagAndPredicate) {
    cell->setTag(12);
    EXPECT_EQ(driver.find("cell"), cell);
    EXPECT_EQ(driver.findByTag(12), cell);
    // The second argument is the root of the search, and the button is not under the cell.
    EXPECT_EQ(driver.find("ok", cell), nullptr);
    const auto sized = driver.findAll([](const Node* n) { return n->getContentSize().width > 0; });
    // The button comes first although it lies deeper, because its whole panel is searched before
    // the next sibling.
    EXPECT_EQ(sized, (std::vector<Node*>{button, cell}));
    button->getParent()->setVisible(false);
    EXPECT_FALSE(test::HeadlessDriver::isShown(button));
    EXPECT_TRUE(test::HeadlessDriver::isShown(cell));
}

}  // namespace
