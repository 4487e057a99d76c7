/*
 * Pins down the rules of the node tree: child order and lookup, rejected changes, lifecycle hooks,
 * and what removal or pausing does to timers, actions and listeners. Probe nodes append their
 * hooks and destruction to a log owned by the fixture, and tests compare that log with the
 * expected sequence. Time passes only when a test advances frames through the headless driver, and
 * the end of a frame also drains the autorelease pool. A removed node that nothing else retains
 * therefore lives until then.
 */
#include "engine/actions/Actions.h"
#include "engine/core/RefPtr.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouch.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"
#include "tests/support/HeadlessDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::CallFunc;
using engine::Node;
using engine::RefPtr;
using engine::Scene;
using engine::Vec2;

// Records its lifecycle hooks and its destruction into a shared log.
class ProbeNode : public Node {
public:
    // The node starts out owned by the autorelease pool, so a caller must add it to a parent or
    // retain it before the next drain. The log is borrowed and must outlive the node.
    static ProbeNode* create(std::string label, std::vector<std::string>* log) {
        auto* node = new ProbeNode(std::move(label), log);
        node->autorelease();
        return node;
    }
    // Runs before the base destructor lets go of the children, so a parent logs its destruction
    // ahead of a child that dies with it.
    ~ProbeNode() override { log_->push_back(label_ + " destroyed"); }
    void onEnter() override {
        Node::onEnter();
        log_->push_back(label_ + " enter");
    }
    void onEnterTransitionFinished() override {
        Node::onEnterTransitionFinished();
        log_->push_back(label_ + " entered");
    }
    void onExitTransitionStarted() override {
        Node::onExitTransitionStarted();
        log_->push_back(label_ + " exiting");
    }
    void onExit() override {
        Node::onExit();
        log_->push_back(label_ + " exit");
    }

private:
    ProbeNode(std::string label, std::vector<std::string>* log)
        : label_(std::move(label)), log_(log) {}

    std::string label_;
    std::vector<std::string>* log_;
};

class NodeTreeTest : public ::testing::Test {
protected:
    // Before the driver: nodes still alive when the driver goes log their destruction.
    std::vector<std::string> log;
    engine::test::HeadlessDriver driver;

    // Returns a scene that is already running, so nodes added to it enter at once without a frame
    // being advanced.
    Scene* runScene() {
        Scene* scene = Scene::create();
        driver.run(scene);
        return scene;
    }
};

std::vector<std::string> namesOf(const Node* parent) {
    std::vector<std::string> names;
    for (const Node* child : parent->getChildren()) {
        names.push_back(child->getName());
    }
    return names;
}

// Equal z values keep their insertion order: b and e at -1, then a and c at 0, then d at 2.
// Raising a to 3 moves it behind d, and the next read of the children already shows it.
TEST_F(NodeTreeTest, ChildrenAreOrderedByZThenInsertion) {
    Node* parent = Node::create();
    const std::pair<const char*, int> children[] = {
        {"a", 0}, {"b", -1}, {"c", 0}, {"d", 2}, {"e", -1}};
    for (const auto& [name, z] : children) {
        parent->addChild(Node::create(), z, name);
    }
    EXPECT_EQ(namesOf(parent), (std::vector<std::string>{"b", "e", "a", "c", "d"}));

    parent->getChildByName("a")->setLocalZOrder(3);
    EXPECT_EQ(namesOf(parent), (std::vector<std::string>{"b", "e", "c", "d", "a"}));
}

TEST_F(NodeTreeTest, LookupsFindTheFirstDirectChild) {
    Node* parent = Node::create();
    Node* first = Node::create();
    Node* second = Node::create();
    // Both children carry tag 7. The first one added has the higher z, so the lookup is shown to
    // follow the sorted order rather than the insertion order.
    parent->addChild(first, 1, 7);
    parent->addChild(second, 0, 7);
    Node* grandchild = Node::create();
    first->addChild(grandchild, 0, "deep");

    EXPECT_EQ(parent->getChildByTag(7), second);  // drawn first
    EXPECT_EQ(parent->getChildByTag(8), nullptr);
    EXPECT_EQ(parent->getChildByName("deep"), nullptr);
    EXPECT_EQ(first->getChildByName("deep"), grandchild);
}

// The tree is root, child, other in one line. Each bad call has to leave both the child lists and
// the parent pointers as they were.
TEST_F(NodeTreeTest, MisuseLeavesTheTreeUnchanged) {
    Node* root = Node::create();
    Node* child = Node::create();
    Node* other = Node::create();
    root->addChild(child);
    child->addChild(other);

    root->addChild(nullptr);
    root->addChild(other);  // already has a parent
    other->addChild(root);  // would make a cycle
    child->addChild(child);
    EXPECT_EQ(root->getChildrenCount(), 1u);
    EXPECT_EQ(other->getParent(), child);
    EXPECT_EQ(root->getParent(), nullptr);

    root->removeChild(other);  // not its child
    EXPECT_EQ(other->getParent(), child);
    child->removeFromParent();
    child->removeFromParent();  // twice
    root->removeChild(child);
    EXPECT_EQ(root->getChildrenCount(), 0u);
    EXPECT_EQ(child->getParent(), nullptr);
}

TEST_F(NodeTreeTest, HooksRunInOrderForScenesAndLateChildren) {
    Scene* scene = runScene();
    scene->addChild(ProbeNode::create("a", &log));
    ProbeNode* b = ProbeNode::create("b", &log);
    // b1 joins b before b is in the scene, so adding b brings in the whole subtree at once. Both
    // nodes log "enter" before either logs "entered", and removal runs in two passes in the same
    // way.
    b->addChild(ProbeNode::create("b1", &log));
    scene->addChild(b);
    b->removeFromParent();

    // Overrides call the base first, so children report before their parent.
    EXPECT_EQ(log, (std::vector<std::string>{"a enter", "a entered", "b1 enter", "b enter",
                                             "b1 entered", "b entered", "b1 exiting", "b exiting",
                                             "b1 exit", "b exit"}));
    log.clear();
    driver.advanceFrames(1);  // the removed subtree goes with the frame's drain
    EXPECT_EQ(log, (std::vector<std::string>{"b destroyed", "b1 destroyed"}));
}

TEST_F(NodeTreeTest, NodeAddedToAParentNotYetEnteredWaitsForIt) {
    Node* holder = Node::create();
    holder->addChild(ProbeNode::create("x", &log));
    EXPECT_TRUE(log.empty());
    runScene()->addChild(holder);
    EXPECT_EQ(log, (std::vector<std::string>{"x enter", "x entered"}));
}

TEST_F(NodeTreeTest, RemovalWithCleanupStopsActionsTimersAndListeners) {
    Scene* scene = runScene();
    // The reference keeps the node alive after its removal, so its state can still be queried.
    RefPtr<Node> node = Node::create();
    scene->addChild(node.get());
    // No frame is advanced in this test, so the five-second delay cannot end by itself; only the
    // removal can account for the missing action.
    node->runAction(engine::DelayTime::create(5));
    node->schedule([](float) {}, "tick", 0.5f);
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    driver.director().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener,
                                                                                  node.get());

    node->removeFromParent();
    EXPECT_FALSE(node->isRunning());
    EXPECT_FALSE(node->hasRunningActions());
    EXPECT_FALSE(node->isScheduled("tick"));
    EXPECT_FALSE(listener->isRegistered());
}

TEST_F(NodeTreeTest, RemovalWithoutCleanupKeepsThemPausedUntilReadded) {
    Scene* scene = runScene();
    RefPtr<Node> node = Node::create();
    scene->addChild(node.get());
    int ticks = 0;
    // An interval of 0 fires once a frame, so three frames after the return to the scene give
    // exactly three ticks, with none made up for the time outside it.
    node->schedule([&ticks](float) { ++ticks; }, "tick", 0);

    // Passing false skips the cleanup: the timer stays registered but paused. The frames that
    // follow drain the pool, which is why the test holds its own reference.
    node->removeFromParent(false);
    driver.advanceFrames(3);
    EXPECT_EQ(ticks, 0);
    EXPECT_TRUE(node->isScheduled("tick"));

    scene->addChild(node.get());
    driver.advanceFrames(3);
    EXPECT_EQ(ticks, 3);
}

TEST_F(NodeTreeTest, NodeMayRemoveItselfFromItsOwnCallbacks) {
    Scene* scene = runScene();
    // From a timer, from an action and from a touch handler: each keeps running until its code
    // returns and goes with the end of that frame.
    ProbeNode* byTimer = ProbeNode::create("timer", &log);
    ProbeNode* byAction = ProbeNode::create("action", &log);
    ProbeNode* byTouch = ProbeNode::create("touch", &log);
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    for (Node* n :
         {static_cast<Node*>(byTimer), static_cast<Node*>(byAction), static_cast<Node*>(byTouch)}) {
        scene->addChild(n);
    }
    // This frame drains the pool's references from create(), so from here on the scene is what
    // keeps the three nodes alive. The log is then cleared of their entry hooks.
    driver.advanceFrames(1);
    log.clear();

    byTimer->scheduleOnce(
        [&](float) {
            byTimer->removeFromParent();
            // Writing to the node after its removal would touch freed memory if removal destroyed
            // it on the spot. The second removeFromParent() must do nothing.
            byTimer->setName("still alive");
            byTimer->removeFromParent();
        },
        0, "bye");
    // The first step removes the node that runs the sequence, which stops the sequence, so the
    // second step must not be reached.
    byAction->runAction(
        engine::Sequence::create(CallFunc::create([&] { byAction->removeFromParent(); }),
                                 CallFunc::create([&] { log.push_back("never"); })));
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](engine::Touch*, engine::Event*) {
        byTouch->removeFromParent();
        byTouch->setName("still alive");
        return true;
    };
    driver.director().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener,
                                                                                  byTouch);
    driver.touchDown(Vec2(1, 1));
    driver.touchUp(Vec2(1, 1));
    driver.advanceFrames(1);

    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_EQ(std::count(log.begin(), log.end(), "never"), 0);
    for (const char* label : {"timer destroyed", "action destroyed", "touch destroyed"}) {
        // A count of exactly one shows that the node was neither leaked nor destroyed twice.
        EXPECT_EQ(std::count(log.begin(), log.end(), label), 1) << label;
    }
}

TEST_F(NodeTreeTest, PausedNodeFreezesItsTimersAndActions) {
    Scene* scene = runScene();
    Node* node = Node::create();
    scene->addChild(node);
    int ticks = 0;
    node->schedule([&ticks](float) { ++ticks; }, "tick", 0);
    // Sixty points in one second is one point a frame at the driver's step, so thirty frames after
    // resume() reach x = 30. Frames spent paused must not count towards it.
    node->runAction(engine::MoveBy::create(1, Vec2(60, 0)));

    node->pause();
    driver.advanceFrames(30);
    EXPECT_EQ(ticks, 0);
    EXPECT_FLOAT_EQ(node->getPosition().x, 0);

    node->resume();
    driver.advanceFrames(30);
    EXPECT_EQ(ticks, 30);
    EXPECT_NEAR(node->getPosition().x, 30, 1e-3);
}

}  // namespace
