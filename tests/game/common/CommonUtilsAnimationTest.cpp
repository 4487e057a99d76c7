/*
 * Checks how CommonUtils::createFSAnimate builds an animation from numbered sprite frames, shares
 * it through the animation cache and copes with missing frames. The fixture fills the global
 * sprite-frame cache and remembers the number of each frame by its pointer, so a test can read an
 * animation back as a list of numbers. Both caches outlive a test, so TearDown empties them;
 * otherwise a later test could be handed an animation built by an earlier one.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/RefPtr.h"
#include "engine/drawing/Animate.h"
#include "engine/drawing/Animation.h"
#include "engine/drawing/AnimationCache.h"
#include "engine/drawing/SpriteFrame.h"
#include "engine/drawing/SpriteFrameCache.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "game/common/CommonUtils.h"

namespace {

using vantorelle::CommonUtils;

// Five frames "hand_1.png" to "hand_5.png" in the sprite-frame cache.
class FSAnimateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Two by two pixels at four bytes each make the 16 bytes; the picture itself does not
        // matter here.
        engine::Texture* texture =
            engine::Texture::create(engine::Image(2, 2, std::vector<std::uint8_t>(16, 255), false));
        ASSERT_NE(texture, nullptr);
        for (int i = 1; i <= 5; ++i) {
            engine::SpriteFrame* frame = engine::SpriteFrame::create(texture);
            engine::SpriteFrameCache::getInstance().addSpriteFrame(frame, name(i));
            // The frames share one texture, so the pointer is what tells them apart.
            numbers_[frame] = i;
        }
    }
    void TearDown() override {
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        engine::AnimationCache::getInstance().removeAllAnimations();
    }
    static std::string name(int i) { return "hand_" + std::to_string(i) + ".png"; }

    std::vector<int> frameNumbers(engine::Animate* animate) const {
        std::vector<int> numbers;
        for (const auto& frame : animate->getAnimation()->getFrames()) {
            // at() throws for a frame that SetUp did not make, so a stray frame fails the test
            // instead of counting as 0.
            numbers.push_back(numbers_.at(frame.frame.get()));
        }
        return numbers;
    }

    std::map<const engine::SpriteFrame*, int> numbers_;
};

// The way back leaves out both end frames, so a repeated run does not show 5 or 1 twice in a row.
// From two frames on, n frames give 2n - 2 entries: 8 for 5, and for 2 no way back at all. A
// single frame stays a single entry.
TEST_F(FSAnimateTest, FramesRunUpAndWithPingPongBackDown) {
    const struct {
        int count;
        bool pingPong;
        std::vector<int> frames;
    } cases[] = {
        {5, true, {1, 2, 3, 4, 5, 4, 3, 2}},
        {4, true, {1, 2, 3, 4, 3, 2}},
        {3, false, {1, 2, 3}},
        {2, true, {1, 2}},
        {1, true, {1}},
    };
    for (const auto& c : cases) {
        engine::Animate* animate = CommonUtils::createFSAnimate("hand", c.count, 0.25f, c.pingPong);
        ASSERT_NE(animate, nullptr) << c.count;
        EXPECT_EQ(frameNumbers(animate), c.frames) << c.count << " " << c.pingPong;
        EXPECT_FLOAT_EQ(animate->getAnimation()->getDelayPerUnit(), 0.25f);
        // The way back counts towards the duration: 8 entries of 0.25 make 2 seconds.
        EXPECT_FLOAT_EQ(animate->getDuration(), 0.25f * c.frames.size());
    }
}

TEST_F(FSAnimateTest, TheAnimationIsCachedUnderItsKeyUntilRemoved) {
    std::string key;
    engine::Animate* first = CommonUtils::createFSAnimate("hand", 5, 1.0f / 12, true, &key);
    // The key joins the prefix, the count, the delay with six decimals and the ping-pong flag, so
    // 1/12 appears as 0.083333.
    EXPECT_EQ(key, "hand_5_0.083333_1");
    engine::Animate* second = CommonUtils::createFSAnimate("hand", 5, 1.0f / 12, true);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The action is new on each call, while the animation behind it is shared.
    EXPECT_NE(first, second);
    EXPECT_EQ(first->getAnimation(), second->getAnimation());
    EXPECT_EQ(engine::AnimationCache::getInstance().getAnimation(key), first->getAnimation());
    // Other arguments, another animation.
    EXPECT_NE(CommonUtils::createFSAnimate("hand", 5, 1.0f / 12, false)->getAnimation(),
              first->getAnimation());

    // Keeps the old animation alive past its removal. If it were freed, its successor could land
    // at the same address and the last comparison would fail by chance.
    const engine::RefPtr<engine::Animation> kept(first->getAnimation());
    CommonUtils::removeFSAnimate(key);
    EXPECT_EQ(engine::AnimationCache::getInstance().getAnimation(key), nullptr);
    EXPECT_NE(CommonUtils::createFSAnimate("hand", 5, 1.0f / 12, true)->getAnimation(), kept.get());
}

TEST_F(FSAnimateTest, MissingFramesAreLeftOutAndNoFramesGiveNothing) {
    // Frames 6 and 7 do not exist: they are skipped, and the rest still makes an animation.
    engine::Animate* longer = CommonUtils::createFSAnimate("hand", 7, 0.1f, false);
    ASSERT_NE(longer, nullptr);
    EXPECT_EQ(frameNumbers(longer), (std::vector<int>{1, 2, 3, 4, 5}));
    std::string key;
    EXPECT_EQ(CommonUtils::createFSAnimate("none", 3, 0.1f, true, &key), nullptr);
    // Whatever the failed call left in key, nothing may be cached under it.
    EXPECT_EQ(engine::AnimationCache::getInstance().getAnimation(key), nullptr);
    EXPECT_EQ(CommonUtils::createFSAnimate(nullptr, 3, 0.1f, true), nullptr);
}

}  // namespace
