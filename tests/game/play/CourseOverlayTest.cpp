// The course overlays on their own, on a plain level: what completes a step, what the game
// below sees of it, where the message goes, and the drag gestures' edge cases.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/drawing/Label.h"
#include "engine/drawing/Scale9Sprite.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/ScrollView.h"
#include "tests/game/play/PlayFixture.h"

namespace play_test {
namespace {

using engine::Rect;
using engine::Vec2;

class CourseOverlayTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        open(kPlainLevel);
        scene_->unscheduleUpdate();
    }

    int overlayCount() const {
        int count = 0;
        for (engine::Node* child : scene_->getChildren()) {
            count += child->getName() == GameScene::kCourseOverlayName;
        }
        return count;
    }
    engine::Node* overlay() const { return scene_->getChildByName(GameScene::kCourseOverlayName); }
    engine::Node* bar() const {
        return overlay() ? overlay()->getChildByName(GameScene::kCourseBarName) : nullptr;
    }
    engine::Node* finger() const {
        return overlay() ? overlay()->getChildByName(GameScene::kCourseFingerName) : nullptr;
    }
    Rect blockSquare(int block) const {
        const Vec2 p = worldOfBlock(block);
        return Rect(p.x - 60, p.y - 60, 120, 120);
    }
    std::function<void()> counting() {
        return [this] { ++calls_; };
    }

    int calls_ = 0;
    double start_ = 0;
};

// --- showCourseMsg ------------------------------------------------------------------------------

TEST_F(CourseOverlayTest, AStepWithoutFingerEndsOnATapAnywhereThatTheGameNeverSees) {
    scene_->showCourseMsg("Read me", false, blockSquare(scene_->getSelected()), counting());
    const int selected = scene_->getSelected();
    tapCursor();
    EXPECT_EQ(calls_, 1);
    EXPECT_EQ(overlayCount(), 0);
    EXPECT_EQ(scene_->getBlockState(selected), 0);
    EXPECT_TRUE(scene_->getHistory().empty());
    EXPECT_EQ(sounds_, (std::vector<std::string>{"click"}));
}

TEST_F(CourseOverlayTest, AStepWithFingerEndsOnlyInsideAndThatTapActsOnTheGameOnce) {
    const int selected = scene_->getSelected();
    scene_->showCourseMsg("Tap", true, blockSquare(selected), counting());
    ASSERT_NE(finger(), nullptr);
    driver_->tap(worldOfBlock(selected) + Vec2(0, 200));
    driver_->tap(Vec2(40, 150));
    EXPECT_EQ(calls_, 0);
    EXPECT_EQ(overlayCount(), 1);
    tapCursor();
    EXPECT_EQ(calls_, 1);
    EXPECT_EQ(overlayCount(), 0);
    EXPECT_EQ(scene_->getBlockState(selected), 1);
    EXPECT_EQ(scene_->getHistory().size(), 1u);
    EXPECT_EQ(sounds_, (std::vector<std::string>{"black"}));
}

// The next step is on the scene before this one goes; the handed-on tap skips it.
TEST_F(CourseOverlayTest, TheCallbackOpensTheNextStepBeforeThisOneGoes) {
    const int selected = scene_->getSelected();
    int shownInCallback = 0;
    scene_->showCourseMsg("One", true, blockSquare(selected), [&] {
        scene_->showCourseMsg("Two", false, Rect(), counting());
        shownInCallback = overlayCount();
    });
    tapCursor();
    EXPECT_EQ(shownInCallback, 2);
    EXPECT_EQ(overlayCount(), 1);
    EXPECT_EQ(calls_, 0);
    EXPECT_EQ(scene_->getBlockState(selected), 1);
}

TEST_F(CourseOverlayTest, WithoutCallbackTheStepStays) {
    scene_->showCourseMsg("Stay", false, Rect(), nullptr);
    driver_->tap(Vec2(300, 300));
    EXPECT_EQ(overlayCount(), 1);
}

// With nothing highlighted there is nothing to point at: no finger, and a tap anywhere ends
// the step (a pointed tap could never land).
TEST_F(CourseOverlayTest, AnEmptyHighlightShadesAllAndEndsOnAnyTap) {
    scene_->showCourseMsg("All", true, Rect(), counting());
    EXPECT_EQ(finger(), nullptr);
    ASSERT_NE(bar(), nullptr);
    EXPECT_EQ(bar()->getPosition(), Vec2(768 / 2.0f, 1366 / 2.0f));
    driver_->tap(Vec2(300, 300));
    EXPECT_EQ(calls_, 1);
}

TEST_F(CourseOverlayTest, TheBarSitsAgainstTheHighlight) {
    const struct {
        Rect highlight;
        bool finger;
        bool below;
    } cases[] = {
        {Rect(100, 900, 200, 100), false, true},   // upper half: below it
        {Rect(100, 900, 200, 100), true, false},   // a finger keeps it above
        {Rect(100, 200, 200, 100), false, false},  // lower half: above it
    };
    for (const auto& c : cases) {
        scene_->showCourseMsg("Where", c.finger, c.highlight, nullptr);
        ASSERT_NE(bar(), nullptr);
        const float height = bar()->getContentSize().height;
        const float y = c.below ? c.highlight.getMinY() - height / 2 - 30
                                : c.highlight.getMaxY() + height / 2 + 30;
        EXPECT_EQ(bar()->getPosition(), Vec2(384, y));
        EXPECT_EQ(bar()->getContentSize().width, 768 - 60);
        overlay()->removeFromParent();
    }
}

TEST_F(CourseOverlayTest, LongTextsWrapInsideTheBarAndEmptyTextShowsNoBar) {
    const std::string text(400, 'w');
    scene_->showCourseMsg(text, false, Rect(), nullptr);
    ASSERT_NE(bar(), nullptr);
    engine::Node* label = bar()->getChildByName(GameScene::kCourseTextName);
    EXPECT_LE(label->getContentSize().width, 768 - 120);
    EXPECT_EQ(bar()->getContentSize().height, label->getContentSize().height + 60);
    overlay()->removeFromParent();
    scene_->showCourseMsg("", false, Rect(), nullptr);
    EXPECT_NE(overlay(), nullptr);
    EXPECT_EQ(bar(), nullptr);
}

// --- showDragMsg --------------------------------------------------------------------------------

TEST_F(CourseOverlayTest, DragTheCursorEndsOnTheTargetEvenBeforeLifting) {
    const int from = scene_->getSelected();
    const int target = from + 2;
    scene_->showDragMsg("Drag", {from, target}, 1, counting());
    // Started off the cursor: nothing moves.
    driver_->drag(worldOfBlock(from + 20), worldOfBlock(target));
    EXPECT_EQ(cursorWorld(), worldOfBlock(from));
    EXPECT_TRUE(finger()->isVisible());
    // Let go short of the target: back to the selected block, the demonstration again.
    driver_->drag(worldOfBlock(from), worldOfBlock(from + 1));
    EXPECT_EQ(cursorWorld(), worldOfBlock(from));
    EXPECT_TRUE(finger()->isVisible());
    EXPECT_TRUE(bar()->isVisible());
    EXPECT_EQ(calls_, 0);
    // Over the target the step ends at once.
    driver_->touchDown(worldOfBlock(from));
    driver_->advanceFrames(1);
    driver_->touchMove(worldOfBlock(from).lerp(worldOfBlock(target), 0.5f));
    EXPECT_FALSE(finger()->isVisible());
    driver_->advanceFrames(1);
    driver_->touchMove(worldOfBlock(target));
    EXPECT_EQ(calls_, 1);
    EXPECT_EQ(overlayCount(), 0);
    EXPECT_EQ(scene_->getSelected(), target);
    EXPECT_EQ(cursorWorld(), worldOfBlock(target));
    driver_->touchUp(worldOfBlock(target));
    EXPECT_TRUE(scene_->getHistory().empty());
}

TEST_F(CourseOverlayTest, PaintingTouchesOnlyTheListedBlocksInAnyOrder) {
    const int start = scene_->getSelected();
    const int skipped = start + 1;
    const int last = start + 2;
    scene_->showDragMsg("Paint", {start, last}, 3, counting());
    EXPECT_EQ(finger()->getTag(), start);
    driver_->touchDown(worldOfBlock(start));
    driver_->advanceFrames(1);
    driver_->touchMove(worldOfBlock(start) + Vec2(20, 0));
    EXPECT_EQ(scene_->getBlockState(start), 1);
    // Staying on it paints nothing more.
    driver_->advanceFrames(1);
    driver_->touchMove(worldOfBlock(start) + Vec2(35, 0));
    EXPECT_EQ(scene_->getHistory().size(), 1u);
    driver_->advanceFrames(1);
    driver_->touchMove(worldOfBlock(skipped));
    EXPECT_EQ(scene_->getBlockState(skipped), 0);
    EXPECT_EQ(calls_, 0);
    driver_->advanceFrames(1);
    driver_->touchMove(worldOfBlock(last));
    EXPECT_EQ(calls_, 1);
    EXPECT_EQ(scene_->getBlockState(last), 1);
    EXPECT_EQ(scene_->getHistory().size(), 2u);
    driver_->touchUp(worldOfBlock(last));
}

// A gesture that started at the block but painted nothing (it slid off onto a block outside
// the list) leaves the step able to start again from the same block.
TEST_F(CourseOverlayTest, APaintingThatPaintedNothingCanStartAgain) {
    const int start = scene_->getSelected();
    const int other = start + 1;
    scene_->showDragMsg("Paint", {start, other}, 3, counting());
    const Vec2 below = worldOfBlock(start) + Vec2(0, -59);
    // Within the block's square but on the edge that belongs to the block below.
    driver_->touchDown(below + Vec2(0, 15));
    driver_->advanceFrames(1);
    driver_->touchMove(below + Vec2(0, -1));
    EXPECT_FALSE(finger()->isVisible());
    driver_->touchUp(below + Vec2(0, -1));
    EXPECT_TRUE(finger()->isVisible());
    EXPECT_EQ(scene_->getSelected(), start);
    driver_->drag(worldOfBlock(start), worldOfBlock(other));
    EXPECT_EQ(calls_, 1);
}

TEST_F(CourseOverlayTest, AnUnknownModeNeverCompletes) {
    const int selected = scene_->getSelected();
    scene_->showDragMsg("?", {selected, selected + 1}, 7, counting());
    const Vec2 rest = finger()->getPosition();
    driver_->drag(worldOfBlock(selected), worldOfBlock(selected + 1));
    driver_->hold(worldOfBlock(selected), 1.5);
    EXPECT_EQ(calls_, 0);
    EXPECT_EQ(overlayCount(), 1);
    EXPECT_EQ(finger()->getPosition(), rest);
    EXPECT_TRUE(scene_->getHistory().empty());
}

// Each round the finger presses the first block, shows the gesture and jumps back to rest, so
// it never drifts. The checks fall inside pauses, where the finger stands still.
TEST_F(CourseOverlayTest, TheFingerShowsTheGestureAndComesBackEveryRound) {
    const int first = scene_->getSelected();
    const std::vector<int> blocks = {first, first + 1, first + 2};
    const struct {
        int mode;
        double round;
        double pressed;  // a moment in the pause on the first block
        double shown;    // a moment in the pause after the gesture (0: none)
    } cases[] = {
        {1, 0.5 + 1.0 / 12 + 0.5 + 0.125, 0.5 + 1.0 / 24, 0.5 + 1.0 / 12 + 0.5 + 0.06},
        {2, 1.0, 0.75, 0},
        {3, 0.5 + 2.0 / 12 + 0.5, 0, 0.5 + 2.0 / 12 + 0.25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        scene_->showDragMsg("Look", blocks, c.mode, nullptr);
        engine::Node* hand = finger();
        const Vec2 rest = worldOfBlock(first) + Vec2(45, -45);
        EXPECT_EQ(hand->getPosition(), rest);
        EXPECT_FLOAT_EQ(hand->getScale(), 1.1f);
        double now = 0;
        auto at = [&](double time) {
            driver_->advance(time - now);
            now = driver_->elapsed() - start_;
        };
        start_ = driver_->elapsed();
        for (int round = 0; round < 3; ++round) {
            const double base = round * c.round;
            if (c.pressed > 0) {
                at(base + c.pressed);
                EXPECT_NEAR(hand->getPosition().distance(worldOfBlock(first)), 0, 0.5);
                EXPECT_NEAR(hand->getScale(), 1.0f, 0.01);
            }
            if (c.shown > 0) {
                at(base + c.shown);
                EXPECT_NEAR(hand->getPosition().distance(worldOfBlock(blocks.back())), 0, 0.5);
            }
        }
        overlay()->removeFromParent();
        driver_->advanceFrames(1);
    }
}

// In area mode the selected block's highlight is the whole cursor square, and the bar is
// placed against it.
TEST_F(CourseOverlayTest, InAreaModeTheSelectedBlockHighlightsTheCursorSquare) {
    driver_->tap(engine::test::HeadlessDriver::worldCenter(scene_->getModeButton()));
    ASSERT_EQ(scene_->getInputMode(), 1);
    const int selected = scene_->getSelected();
    scene_->showDragMsg("Area", {selected}, 1, nullptr);
    const float side = scene_->getCursor()->getContentSize().width;
    const Vec2 centre = worldOfBlock(selected);
    ASSERT_NE(bar(), nullptr);
    const float height = bar()->getContentSize().height;
    const bool upper = centre.y > 1366 / 2.0f;
    const float y =
        upper ? centre.y - side / 2 - height / 2 - 30 : centre.y + side / 2 + height / 2 + 30;
    EXPECT_NEAR(bar()->getPosition().y, y, 0.01);
}

}  // namespace
}  // namespace play_test
