/*
 * Checks what a node's place in the tree does to its geometry, its displayed opacity and colour,
 * and its drawing order. The geometry and cascade tests build small trees and query them directly,
 * without running a frame. The drawing test runs a scene for one frame with a renderer that
 * records colours instead of painting. The fixture's headless driver is present throughout.
 */
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Renderer.h"
#include "engine/nodes/Scene.h"
#include "tests/support/HeadlessDriver.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::Color3B;
using engine::Color4B;
using engine::Node;
using engine::Size;
using engine::Vec2;

class NodeGeometryTest : public ::testing::Test {
protected:
    engine::test::HeadlessDriver driver;
};

// A local point is taken relative to the anchor, scaled, turned and then moved to the position.
// For "scaled about the anchor", (100, 50) less the anchor point (50, 25) is (50, 25), times (2,
// 3) is (100, 75), plus (100, 200) is (200, 275). Positive rotation is clockwise with y pointing
// up.
TEST_F(NodeGeometryTest, NodeToWorldFollowsPositionAnchorScaleAndRotation) {
    struct Case {
        const char* what;
        Vec2 position;
        Vec2 anchor;
        float scaleX, scaleY, rotation;
        Vec2 local;
        Vec2 world;
    };
    // Content size 100 x 50 for every case.
    const Case cases[] = {
        {"identity", {0, 0}, {0, 0}, 1, 1, 0, {10, 20}, {10, 20}},
        {"moved", {100, 200}, {0, 0}, 1, 1, 0, {10, 20}, {110, 220}},
        {"centred anchor", {100, 200}, {0.5f, 0.5f}, 1, 1, 0, {50, 25}, {100, 200}},
        {"scaled about the anchor", {100, 200}, {0.5f, 0.5f}, 2, 3, 0, {100, 50}, {200, 275}},
        {"quarter turn clockwise", {0, 0}, {0, 0}, 1, 1, 90, {10, 0}, {0, -10}},
        {"turn about the anchor", {100, 100}, {0.5f, 0.5f}, 1, 1, 180, {100, 50}, {50, 75}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* node = Node::create();
        node->setContentSize(Size(100, 50));
        node->setPosition(c.position);
        node->setAnchorPoint(c.anchor);
        node->setScaleX(c.scaleX);
        node->setScaleY(c.scaleY);
        node->setRotation(c.rotation);
        const Vec2 world = node->convertToWorldSpace(c.local);
        EXPECT_NEAR(world.x, c.world.x, 1e-3);
        EXPECT_NEAR(world.y, c.world.y, 1e-3);
        // Starts from the expected world point, not the computed one, so an error in the forward
        // conversion cannot hide one in the inverse.
        const Vec2 back = node->convertToNodeSpace(c.world);
        EXPECT_NEAR(back.x, c.local.x, 1e-3);
        EXPECT_NEAR(back.y, c.local.y, 1e-3);
    }
}

TEST_F(NodeGeometryTest, WorldConversionsComposeThroughParents) {
    Node* root = Node::create();
    root->setPosition(Vec2(100, 0));
    root->setScale(2);
    Node* child = Node::create();
    child->setPosition(Vec2(10, 10));
    child->setRotation(90);
    child->setContentSize(Size(20, 10));
    root->addChild(child);

    // (5, 0) in the child: a quarter turn gives (0, -5), the position (10, 5), the root's
    // scale and position (120, 10).
    const Vec2 world = child->convertToWorldSpace(Vec2(5, 0));
    EXPECT_NEAR(world.x, 120, 1e-3);
    EXPECT_NEAR(world.y, 10, 1e-3);

    // The 20 x 10 box turned clockwise spans x 0 to 10 and y -20 to 0. The child's position makes
    // that 10 to 20 and -10 to 10; the root's scale of 2 and its x of 100 give 120 to 140 and -20
    // to 20.
    const engine::Rect box = child->getWorldBoundingBox();
    EXPECT_NEAR(box.getMinX(), 120, 1e-3);
    EXPECT_NEAR(box.getMaxX(), 140, 1e-3);
    EXPECT_NEAR(box.getMinY(), -20, 1e-3);
    EXPECT_NEAR(box.getMaxY(), 20, 1e-3);
}

TEST_F(NodeGeometryTest, OpacityAndColourCascadeOnlyWhereEnabled) {
    Node* parent = Node::create();
    Node* child = Node::create();
    Node* grandchild = Node::create();
    parent->addChild(child);
    child->addChild(grandchild);
    child->setOpacity(128);
    child->setColor(Color3B{255, 0, 255});

    parent->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);  // no cascade yet

    parent->setCascadeOpacityEnabled(true);
    // The two opacities multiply as fractions of 255: 128 * 128 / 255 is about 64.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 255);  // the child does not cascade
    child->setCascadeOpacityEnabled(true);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 64);

    parent->setCascadeColorEnabled(true);
    parent->setColor(Color3B{128, 128, 0});
    // Colour cascades channel by channel: red 255 * 128 / 255 = 128, green is 0 in the child and
    // blue is 0 in the parent.
    EXPECT_EQ(child->getDisplayedColor(), (Color3B{128, 0, 0}));

    // A node taken out of a cascading parent shows its own values again.
    child->removeFromParent();
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    EXPECT_EQ(child->getDisplayedColor(), (Color3B{255, 0, 255}));
}

// Records the colour layers drawn, in order.
class RecordingRenderer : public engine::Renderer {
public:
    std::vector<Color4B> drawn;
    // Ignores the transform and the rectangle: the test tells layers apart by their colour alone.
    void drawSolidRect(const engine::AffineTransform&, const engine::Rect&,
                       const Color4B& color) override {
        drawn.push_back(color);
    }
};

TEST_F(NodeGeometryTest, VisitDrawsInZOrderAndSkipsHiddenSubtrees) {
    RecordingRenderer renderer;
    driver.setRenderer(&renderer);
    engine::Scene* scene = engine::Scene::create();
    driver.run(scene);
    // The red channel serves as the layer's label in the recorded list.
    auto layer = [](std::uint8_t red) { return engine::LayerColor::create(Color4B(red, 0, 0)); };
    engine::LayerColor* parent = layer(1);
    // A negative z order puts this child before its parent's own drawing; the one with z 1 comes
    // after it. Hence 2, 1, 3.
    parent->addChild(layer(2), -1);
    parent->addChild(layer(3), 1);
    scene->addChild(parent);
    engine::LayerColor* hidden = layer(9);
    // This child is itself visible, so its absence from the result shows that a hidden node takes
    // its whole subtree with it.
    hidden->addChild(layer(8));
    hidden->setVisible(false);
    scene->addChild(hidden);

    driver.advanceFrames(1);
    std::vector<int> reds;
    for (const Color4B& c : renderer.drawn) {
        reds.push_back(c.r);
    }
    EXPECT_EQ(reds, (std::vector<int>{2, 1, 3}));
    // The renderer is a local of this test while the driver belongs to the fixture and outlives
    // it, so the driver must drop the pointer here.
    driver.setRenderer(nullptr);
}

}  // namespace
