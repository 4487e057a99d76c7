/*
 * Runs actions on nodes in a headless scene and checks what they leave behind after a known
 * stretch of time. The fixture puts one node into a running scene; a test starts actions, steps
 * the driver, then reads the node's properties or the log that callbacks write to. Time moves in
 * frames of 1/60 s and only when the driver is stepped, so half a second is 30 updates and midway
 * values can be worked out in advance.
 */
#include "engine/actions/Actions.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"
#include "tests/support/HeadlessDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace engine;

class ActionTest : public ::testing::Test {
protected:
    std::vector<std::string> log;
    test::HeadlessDriver driver;
    Node* node = nullptr;

    void SetUp() override {
        Scene* scene = Scene::create();
        driver.run(scene);
        node = Node::create();
        scene->addChild(node);
    }
    CallFunc* note(std::string what) {
        // The text is captured by value because the callback runs in a later frame, when the
        // parameter of note() is gone.
        return CallFunc::create([this, what] { log.push_back(what); });
    }
};

TEST_F(ActionTest, IntervalActionsReachTheirEndValues) {
    struct Case {
        const char* what;
        // A factory rather than a finished action, so each action is created just before it runs,
        // after the node has been reset.
        std::function<Action*()> make;
        std::function<void(Node*)> check;
    };
    const Case cases[] = {
        {"move to", [] { return MoveTo::create(0.5f, Vec2(100, -40)); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(100, -40)); }},
        {"move by", [] { return MoveBy::create(0.5f, Vec2(10, 20)); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(15, 25)); }},
        {"scale to", [] { return ScaleTo::create(0.5f, 3, 0.5f); },
         [](Node* n) {
             EXPECT_FLOAT_EQ(n->getScaleX(), 3);
             EXPECT_FLOAT_EQ(n->getScaleY(), 0.5f);
         }},
        {"scale by", [] { return ScaleBy::create(0.5f, 4); },
         [](Node* n) { EXPECT_FLOAT_EQ(n->getScaleX(), 8); }},
        {"rotate by", [] { return RotateBy::create(0.5f, -450); },
         [](Node* n) { EXPECT_FLOAT_EQ(n->getRotation(), -420); }},
        {"rotate to, short way", [] { return RotateTo::create(0.5f, 10); },
         [](Node* n) { EXPECT_FLOAT_EQ(n->getRotation(), 10); }},
        {"fade to", [] { return FadeTo::create(0.5f, 51); },
         [](Node* n) { EXPECT_EQ(n->getOpacity(), 51); }},
        {"zero duration", [] { return MoveTo::create(0, Vec2(7, 7)); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(7, 7)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The relative cases depend on these starting values: moving by (10, 20) from (5, 5) ends
        // at (15, 25), scaling by 4 from 2 ends at 8, and rotating by -450 from 30 ends at -420,
        // not wrapped into one turn.
        node->setPosition(Vec2(5, 5));
        node->setScale(2);
        node->setRotation(30);
        node->setOpacity(255);
        node->runAction(c.make());
        driver.advance(0.5);
        c.check(node);
        EXPECT_FALSE(node->hasRunningActions());
    }
}

TEST_F(ActionTest, RotateToTakesTheShortWayRound) {
    node->setRotation(350);
    node->runAction(RotateTo::create(1, 10));
    driver.advance(0.5);
    // From 350 to 10 the short way is 20 degrees forward, so halfway is 360 and the end is 370.
    // The angle is left unwrapped instead of jumping back to 10.
    EXPECT_NEAR(node->getRotation(), 360, 1e-3);
    driver.advance(0.5);
    EXPECT_NEAR(node->getRotation(), 370, 1e-3);
}

TEST_F(ActionTest, SequenceRunsStepsInOrderAndCarriesTimeOver) {
    node->runAction(Sequence::create(note("start"), DelayTime::create(0.25f), note("after delay"),
                                     MoveBy::create(0.25f, Vec2(100, 0)), note("end")));
    driver.advanceFrames(1);
    EXPECT_EQ(log, std::vector<std::string>{"start"});
    driver.advance(0.25);  // 16 frames in all: 1/60 s into the move
    EXPECT_EQ(log, (std::vector<std::string>{"start", "after delay"}));
    // The delay ends after 15 frames and the move gets the remainder of the 16th: 16/60 - 0.25 is
    // about 0.0167 s of its 0.25 s, so x is about 6.67.
    EXPECT_NEAR(node->getPosition().x, 100 * (16.0f / 60 - 0.25f) / 0.25f, 0.01);
    driver.advance(0.25);
    EXPECT_EQ(log.back(), "end");
    EXPECT_FLOAT_EQ(node->getPosition().x, 100);
    EXPECT_FALSE(node->hasRunningActions());
}

TEST_F(ActionTest, InstantStepsDueInOneFrameAllHappenInOrder) {
    // The delay is shorter than one frame, so the step behind it falls due in the same frame as
    // the first two.
    node->runAction(Sequence::create(note("a"), note("b"), DelayTime::create(0.001f), note("c")));
    driver.advanceFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(ActionTest, SpawnRunsSideBySideForTheLongestDuration) {
    node->runAction(Sequence::create(
        Spawn::create(MoveTo::create(0.5f, Vec2(50, 0)), ScaleTo::create(1, 3)), note("done")));
    driver.advance(0.5);
    EXPECT_FLOAT_EQ(node->getPosition().x, 50);
    // The scale goes from 1 to 3 over a full second, so it is 2 at the half, when the shorter move
    // has already ended. The step after the spawn must still wait.
    EXPECT_NEAR(node->getScale(), 2, 1e-3);
    EXPECT_TRUE(log.empty());
    driver.advance(0.5);
    EXPECT_FLOAT_EQ(node->getScale(), 3);
    EXPECT_EQ(log, std::vector<std::string>{"done"});
}

TEST_F(ActionTest, RepeatCountsRoundsAndRepeatForeverKeepsGoing) {
    node->runAction(Sequence::create(
        Repeat::create(Sequence::create(MoveBy::create(0.1f, Vec2(1, 0)), note("round")), 3),
        note("repeated")));
    auto* forever = RepeatForever::create(Sequence::create(DelayTime::create(0.5f), note("tick")));
    node->runAction(forever);
    // Two seconds hold four ticks of 0.5 s, while the three rounds of 0.1 s end early and leave x
    // at 3.
    driver.advance(2);
    EXPECT_EQ(std::count(log.begin(), log.end(), "round"), 3);
    EXPECT_EQ(std::count(log.begin(), log.end(), "repeated"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "tick"), 4);
    EXPECT_FLOAT_EQ(node->getPosition().x, 3);
    EXPECT_TRUE(node->hasRunningActions());
    // Only the endless action is left by now, so stopping it by its pointer empties the node.
    node->stopAction(forever);
    EXPECT_FALSE(node->hasRunningActions());
}

TEST_F(ActionTest, TagsFindAndStopActions) {
    Action* slow = node->runAction(MoveBy::create(10, Vec2(10, 0)));
    // The tag is set on the pointer runAction() returns, after the action was started, and the
    // lookup must still find it.
    slow->setTag(4);
    node->runAction(ScaleTo::create(10, 2));
    EXPECT_EQ(node->getActionByTag(4), slow);
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
    node->stopActionByTag(4);
    EXPECT_EQ(node->getActionByTag(4), nullptr);
    // The untagged scale action survived the stop by tag and is ended here.
    node->stopAllActions();
    EXPECT_FALSE(node->hasRunningActions());
}

TEST_F(ActionTest, StoppingFromInsideAStepIsSafe) {
    // The first step stops everything on the node, including the sequence that runs it and an
    // action later in the same frame's list.
    node->runAction(
        Sequence::create(CallFunc::create([this] { node->stopAllActions(); }), note("never")));
    node->runAction(Sequence::create(DelayTime::create(0), note("never either")));
    // This one would add a note after 0.1 s, so an empty log after 0.5 s shows that it was stopped
    // before its delay ran out.
    node->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([this] {
                                         node->runAction(note("added later"));
                                     })));
    driver.advance(0.5);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(node->hasRunningActions());
}

TEST_F(ActionTest, RemoveSelfTakesTheNodeOutAndStopsEverything) {
    // Holds a reference of its own, so the node can still be inspected once its parent has let go
    // of it.
    RefPtr<Node> keep(node);
    node->runAction(Sequence::create(DelayTime::create(0.1f), RemoveSelf::create(), note("no")));
    driver.advance(0.2);
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_TRUE(log.empty());
}

// Counter-rotates: what the rotate action sets must come through the override.
class CountingNode : public Node {
public:
    static CountingNode* create() {
        auto* n = new CountingNode();
        n->autorelease();
        return n;
    }
    int rotations = 0;
    int fades = 0;
    void setRotation(float degrees) override {
        ++rotations;
        Node::setRotation(degrees);
    }
    void setOpacity(std::uint8_t opacity) override {
        ++fades;
        Node::setOpacity(opacity);
    }
};

TEST_F(ActionTest, ActionsGoThroughVirtualSetters) {
    CountingNode* counting = CountingNode::create();
    driver.scene()->addChild(counting);
    counting->runAction(Spawn::create(RotateBy::create(0.1f, 90), FadeOut::create(0.1f)));
    driver.advance(0.1);
    // 0.1 s is six frames, and each action calls its setter once per frame.
    EXPECT_EQ(counting->rotations, 6);
    EXPECT_EQ(counting->fades, 6);
}

class TweenNode : public Node, public ActionTweenDelegate {
public:
    static TweenNode* create() {
        auto* n = new TweenNode();
        n->autorelease();
        return n;
    }
    std::vector<std::pair<std::string, float>> values;
    void updateTweenAction(float value, const std::string& key) override {
        values.emplace_back(key, value);
    }
};

TEST_F(ActionTest, TweenReportsTheNamedValue) {
    TweenNode* tween = TweenNode::create();
    driver.scene()->addChild(tween);
    tween->runAction(ActionTween::create(0.5f, "zoom", 1, 2));
    driver.advance(0.5);
    ASSERT_EQ(tween->values.size(), 30u);
    EXPECT_EQ(tween->values.front().first, "zoom");
    // Index 14 is the 15th of 30 updates, halfway from 1 to 2. The first report comes after one
    // frame, so the start value itself is not among them.
    EXPECT_NEAR(tween->values[14].second, 1.5f, 1e-3);
    EXPECT_FLOAT_EQ(tween->values.back().second, 2);

    // A target without the delegate just lets the tween run out.
    node->runAction(ActionTween::create(0.1f, "zoom", 0, 1));
    driver.advance(0.2);
    EXPECT_FALSE(node->hasRunningActions());
}

TEST_F(ActionTest, ActionsWaitWhileTheNodeIsNotRunning) {
    RefPtr<Node> loose = Node::create();
    loose->runAction(MoveBy::create(0.5f, Vec2(30, 0)));
    // A full second passes, twice the length of the move, yet none of it counts: once the node
    // joins the scene the move still takes its whole 0.5 s.
    driver.advance(1);
    EXPECT_FLOAT_EQ(loose->getPosition().x, 0);
    driver.scene()->addChild(loose.get());
    driver.advance(0.5);
    EXPECT_FLOAT_EQ(loose->getPosition().x, 30);
}

TEST_F(ActionTest, ClonesRunIndependently) {
    Action* original = MoveBy::create(0.5f, Vec2(10, 0));
    Node* other = Node::create();
    driver.scene()->addChild(other);
    node->runAction(original);
    other->runAction(original->clone());
    other->runAction(original);  // already running elsewhere: ignored
    driver.advance(0.5);
    EXPECT_FLOAT_EQ(node->getPosition().x, 10);
    // Had the ignored action been added too, this node would have been moved by both and passed
    // 10.
    EXPECT_FLOAT_EQ(other->getPosition().x, 10);
}

}  // namespace
