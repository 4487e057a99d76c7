// Nodes built from others: clipping, parallax, frame animation.

#include <gtest/gtest.h>

#include "engine/actions/Actions.h"
#include "engine/drawing/Animate.h"
#include "engine/drawing/AnimationCache.h"
#include "engine/drawing/ClippingNode.h"
#include "engine/drawing/ParallaxNode.h"
#include "engine/drawing/Sprite.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Scene.h"
#include "tests/engine/drawing/DrawingFixture.h"

namespace engine {
namespace {

// Gives each test a running empty scene and four 8 x 8 sprite frames, f0.png to f3.png, cut side
// by side from one 32 x 8 picture.
class CompositeNodesTest : public test::DrawingTest {
protected:
    void SetUp() override {
        writeImage("sheet.png", test::gradientImage(32, 8));
        std::string frames;
        for (int i = 0; i < 4; ++i) {
            // Frame i starts at x = i * 8, so f2.png covers {{16,0},{8,8}}.
            frames += frame("f" + std::to_string(i) + ".png",
                            "{{" + std::to_string(i * 8) + ",0},{8,8}}", "{0,0}", false, "{8,8}");
        }
        writeFile("sheet.plist", sheet("sheet.png", frames));
        // A fatal failure here makes the test framework skip the test body, so the tests can rely
        // on all four frames being present.
        ASSERT_EQ(SpriteFrameCache::getInstance().addSpriteFramesWithFile("sheet.plist"), 4);
        scene_ = Scene::create();
        driver_.run(scene_);
    }
    // Looks the frame up in the cache each time; tests compare the returned pointers, which works
    // because the cache hands back the same object for a name.
    static SpriteFrame* frameNamed(int i) {
        return SpriteFrameCache::getInstance().getSpriteFrameByName("f" + std::to_string(i) +
                                                                    ".png");
    }
    Scene* scene_ = nullptr;
};

TEST_F(CompositeNodesTest, ClippingDrawsTheStencilThenTheContent) {
    Sprite* stencil = Sprite::createWithSpriteFrameName("f0.png");
    ClippingNode* clip = ClippingNode::create(stencil);
    clip->setInverted(true);
    clip->setAlphaThreshold(0.05f);
    clip->addChild(LayerColor::create(Color4B(0, 0, 0, 217), 10, 10));
    scene_->addChild(clip);
    const test::RecordingRenderer& drawn = drawFrame();
    // The sprite shows up as "quads" and the colour layer as "rect". The stencil must therefore be
    // drawn between "mask" and "content", and the child between "content" and "end".
    EXPECT_EQ(drawn.sequence(),
              (std::vector<std::string>{"mask", "quads", "content", "rect", "end"}));
    // Call 0 is the mask, which carries the threshold, and call 2 is the content, which carries
    // the inverted flag.
    EXPECT_FLOAT_EQ(drawn.calls[0].number, 0.05f);
    EXPECT_TRUE(drawn.calls[2].flag);
}

TEST_F(CompositeNodesTest, TheStencilLivesWithTheClippingNode) {
    Sprite* stencil = Sprite::createWithSpriteFrameName("f0.png");
    ClippingNode* clip = ClippingNode::create(stencil);
    stencil->runAction(ScaleTo::create(1, 3));
    scene_->addChild(clip);
    // The stencil was never added to the scene by itself; it starts running because the clipping
    // node passes its own entry on, and its action can then advance.
    EXPECT_TRUE(stencil->isRunning());
    driver_.advance(1.1);
    EXPECT_FLOAT_EQ(stencil->getScale(), 3);
    clip->removeFromParent();
    EXPECT_FALSE(stencil->isRunning());
}

TEST_F(CompositeNodesTest, WithoutAStencilChildrenDrawUnclipped) {
    ClippingNode* clip = ClippingNode::create();
    clip->addChild(LayerColor::create(Color4B(0, 0, 0, 217), 10, 10));
    scene_->addChild(clip);
    // No mask, content or end calls at all: without a stencil the renderer's stencil steps are
    // skipped entirely.
    EXPECT_EQ(drawFrame().sequence(), (std::vector<std::string>{"rect"}));
}

TEST_F(CompositeNodesTest, ParallaxChildrenMoveByTheirRatio) {
    Node* container = Node::create();
    ParallaxNode* parallax = ParallaxNode::create();
    Node* slow = Node::create();
    Node* fixed = Node::create();
    // The two vectors are the share of the container's movement that the child follows and its
    // fixed offset. With the container at y = -1000 the slow child is at 100 - 1000 * 0.055 = 45,
    // and at -2000 it is at -10. Its x share is 0, so moving the container 30 sideways changes
    // nothing.
    parallax->addChild(slow, 0, Vec2(0, 0.055f), Vec2(0, 100));
    parallax->addChild(fixed, 0, Vec2(0, 0), Vec2(5, 5));
    container->addChild(parallax);
    scene_->addChild(container);

    struct Case {
        Vec2 containerAt;
        Vec2 slowWorld;
    };
    for (const Case& c :
         {Case{{0, 0}, {0, 100}}, Case{{0, -1000}, {0, 45}}, Case{{30, -2000}, {0, -10}}}) {
        container->setPosition(c.containerAt);
        // A frame runs after each move and before the positions are read, so they reflect the
        // container's new place.
        drawFrame();
        const Vec2 world = slow->convertToWorldSpace(Vec2());
        EXPECT_NEAR(world.x, c.slowWorld.x, 1e-3);
        EXPECT_NEAR(world.y, c.slowWorld.y, 1e-3);
        EXPECT_EQ(fixed->convertToWorldSpace(Vec2()), Vec2(5, 5));
    }
}

TEST_F(CompositeNodesTest, AnimateShowsEachFrameForItsDelay) {
    Animation* animation = Animation::create();
    animation->addSpriteFrame(frameNamed(1));
    animation->addSpriteFrame(frameNamed(2), 2);  // twice as long
    animation->addSpriteFrame(frameNamed(3));
    animation->setDelayPerUnit(0.25f);
    animation->setRestoreOriginalFrame(true);
    // The frames last 1, 2 and 1 units, so 4 units of 0.25 seconds make one second.
    EXPECT_FLOAT_EQ(animation->getDuration(), 1);
    AnimationCache::getInstance().addAnimation(animation, "walk");

    Sprite* sprite = Sprite::createWithSpriteFrameName("f0.png");
    scene_->addChild(sprite);
    sprite->runAction(Animate::create(AnimationCache::getInstance().getAnimation("walk")));
    struct Step {
        double seconds;
        int frame;
    };
    // Frame times: 1 in [0, 0.25), 2 in [0.25, 0.75), 3 in [0.75, 1); then restored.
    for (const Step& step :
         {Step{0.1, 1}, Step{0.3, 2}, Step{0.6, 2}, Step{0.8, 3}, Step{1.1, 0}}) {
        // The steps give absolute times while advance takes a duration, hence the difference: 0.1,
        // then 0.2, then 0.3 seconds and so on. This relies on the action starting at time zero,
        // so no frame may run between the setup and this loop.
        driver_.advance(step.seconds - driver_.elapsed());
        EXPECT_EQ(sprite->getSpriteFrame(), frameNamed(step.frame)) << step.seconds;
    }
    // The animation cache is shared by the whole process and the fixture does not empty it, so the
    // test removes its own entry.
    AnimationCache::getInstance().removeAllAnimations();
}

TEST_F(CompositeNodesTest, AnimateLoopsAndKeepsTheLastFrameUnlessRestoring) {
    // Two frames of 0.5 seconds make a loop of one second, and two loops end at 2 seconds.
    Animation* animation =
        Animation::createWithSpriteFrames({frameNamed(1), frameNamed(2)}, 0.5f, 2);
    Sprite* sprite = Sprite::createWithSpriteFrameName("f0.png");
    scene_->addChild(sprite);
    sprite->runAction(Animate::create(animation));
    // At 1.2 seconds the animation is 0.2 seconds into its second loop.
    driver_.advance(1.2);  // second loop, first frame
    EXPECT_EQ(sprite->getSpriteFrame(), frameNamed(1));
    // At 2.2 seconds both loops are over; the last frame stays because restoring was not asked
    // for.
    driver_.advance(1.0);
    EXPECT_EQ(sprite->getSpriteFrame(), frameNamed(2));
    EXPECT_EQ(Animate::create(nullptr), nullptr);
}

}  // namespace
}  // namespace engine
