/*
 * Checks how the play scene lays itself out and how it reacts to zooming and panning. The tests
 * read positions, sizes and scales back from the scene and its scroll view. Zoom is set either
 * directly with `setZoomScale` or by a pinch through the driver, which also supplies the drags.
 * The expected numbers share one measure: a block is 120 units and the board's frame adds 4, so a
 * 10 x 10 board is 1204 wide.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/drawing/Label.h"
#include "engine/drawing/LabelAtlas.h"
#include "engine/drawing/Scale9Sprite.h"
#include "engine/drawing/Sprite.h"
#include "engine/ui/ControlButton.h"
#include "tests/game/play/PlayFixture.h"

namespace play_test {
namespace {

using engine::Vec2;

TEST_F(PlayTest, BuildsHeaderBarAndAFittedBoard) {
    GameScene* scene = open(kPlainLevel);
    // Stops the test here on a null scene, since the lines below dereference it.
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getBoardWidth(), 10);
    EXPECT_EQ(scene->getBoardHeight(), 10);
    // width x (height / 2) + width / 2.
    EXPECT_EQ(scene->getSelected(), 55);
    // Lines run only between blocks, so ten rows have nine of them, not eleven.
    EXPECT_EQ(scene->getHorizontalLines().size(), 9u);
    EXPECT_EQ(scene->getVerticalLines().size(), 9u);
    EXPECT_EQ(scene->getTimeLabel()->getString(), "00:00:00");
    EXPECT_FALSE(scene->getUndoButton()->isEnabled());
    EXPECT_FALSE(scene->getRedoButton()->isEnabled());
    EXPECT_TRUE(scene->isTimeRunning());

    // Not a tall screen: header 114, bar 106 below it.
    EXPECT_FLOAT_EQ(scene->getControlBar()->getPosition().y, 1366 - 114 - 106);
    // The view: from the banner's 100 points up to the bar; the board fits its width.
    engine::ScrollView* view = scene->getScrollView();
    // The bar's y of 1366 - 114 - 106 = 1146 is also where the view ends, so its height is 1146 -
    // 100 = 1046.
    EXPECT_FLOAT_EQ(view->getPosition().y, 100);
    EXPECT_FLOAT_EQ(view->getViewSize().height, 1146 - 100);
    // 764 / 1204 is about 0.635. The scene opens at this zoom, which is also the lowest one
    // allowed.
    const float fit = (768.0f - 4) / 1204;
    EXPECT_FLOAT_EQ(view->getMinZoomScale(), fit);
    EXPECT_FLOAT_EQ(view->getMaxZoomScale(), 1);
    EXPECT_FLOAT_EQ(view->getZoomScale(), fit);
    // Centred on the axis where the board is smaller than the view.
    const Vec2 offset = view->getContentOffset();
    // The fitted board is 1204 x fit = 764 units square, so the offsets come to (768 - 764) / 2 =
    // 2 and (1046 - 764) / 2 = 141.
    EXPECT_NEAR(offset.x, (768 - 1204 * fit) / 2, 1e-3);
    EXPECT_NEAR(offset.y, (1046 - 1204 * fit) / 2, 1e-3);

    // Assists from the right edge leftwards.
    auto* seek = driver_->find(GameScene::kSeekHelpButtonName);
    auto* check = driver_->find(GameScene::kCheckButtonName);
    auto* hint = driver_->find(GameScene::kHintButtonName);
    ASSERT_TRUE(seek && check && hint);
    // Half the width is added because the position is taken as the button's centre; the right edge
    // then lies 10 units from the screen's.
    EXPECT_FLOAT_EQ(seek->getPosition().x + seek->getContentSize().width / 2, 768 - 10);
    EXPECT_GT(seek->getPosition().x, check->getPosition().x);
    EXPECT_GT(check->getPosition().x, hint->getPosition().x);
}

TEST_F(PlayTest, ATallScreenMakesRoomAtTheTopAndScalesTheBar) {
    // The fixture's driver goes first: `make_unique` builds the new one before the assignment, so
    // without the reset two drivers would be alive at once.
    driver_.reset();
    engine::test::DriverOptions options;
    // The design height follows the frame's shape: 768 x 2436 / 1125 is about 1663.
    options.frameSize = {1125, 2436};
    options.designSize = {768, 1663};
    driver_ = std::make_unique<engine::test::HeadlessDriver>(options);
    GameScene* scene = open(kPlainLevel);
    // Header 90 - 22 + 114 = 182; bar 106 x 1663 / 1366.
    const float bar = 106 * 1663.0f / 1366;
    // The bar is about 129.05 high here, which puts its y near 1351.95. The tolerance covers float
    // rounding in the division.
    EXPECT_NEAR(scene->getControlBar()->getPosition().y, 1663 - 182 - bar, 1e-3);
    EXPECT_NEAR(scene->getControlBar()->getContentSize().height, bar, 1e-3);
    EXPECT_NEAR(scene->getPauseButton()->getPosition().y, 57, 1e-3);
}

TEST_F(PlayTest, CreatingWithoutThePicturesGivesNoScene) {
    // `SetUp` loaded the frames, so they must be dropped before creating. The scene is created
    // directly because `open` reports a null scene as a failure. The next `SetUp` loads the frames
    // again when it finds them gone.
    engine::SpriteFrameCache::getInstance().removeSpriteFrames();
    EXPECT_EQ(GameScene::create(kPlainLevel), nullptr);
}

// A level index without a board still gives a scene, not null. Code that handles such a scene must
// expect a null scroll view, a selection of -1 and an empty block list.
TEST_F(PlayTest, InvalidLevelShowsControlsButNoBoardAndNoTime) {
    GameScene* scene = open(5000);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getScrollView(), nullptr);
    EXPECT_EQ(scene->getSelected(), -1);
    EXPECT_TRUE(scene->getBlocks().empty());
    driver_->advance(2);
    EXPECT_FALSE(scene->isTimeRunning());
    EXPECT_EQ(scene->getTimeLabel()->getString(), "00:00:00");
    EXPECT_NE(scene->getPauseButton(), nullptr);
}

TEST_F(PlayTest, DigitMapsSwitchAtExactlyOneThirdAndTwoThirds) {
    GameScene* scene = open(kLargestLevel);
    engine::ScrollView* view = scene->getScrollView();
    // Puts the minimum below every zoom in the table, the smallest being 0.2.
    view->setMinZoomScale(0.1f);
    engine::LabelAtlas* label = nullptr;
    // Blocks without a clue have a null label, so the first one that has a label is taken.
    for (const auto& block : scene->getBlocks()) {
        if (block.label) {
            label = block.label;
            break;
        }
    }
    ASSERT_NE(label, nullptr);
    struct Case {
        float zoom;
        int tag;
        int itemWidth;
        float scale;
    };
    // Each limit belongs to the smaller digit map: exactly 1/3 still gives tag 3 and 0.34 gives
    // tag 2; exactly 2/3 gives tag 2 and 0.67 gives tag 1. Item width times scale is 45 in every
    // row (15 x 3, 30 x 1.5, 45 x 1), so digits keep their size on the board whichever map is
    // shown.
    const Case kCases[] = {
        {1.0f / 3, 3, 15, 3}, {0.34f, 2, 30, 1.5f}, {2.0f / 3, 2, 30, 1.5f},
        {0.67f, 1, 45, 1},    {1, 1, 45, 1},        {0.2f, 3, 15, 3},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.zoom);
        view->setZoomScale(c.zoom);
        EXPECT_EQ(label->getTag(), c.tag);
        EXPECT_EQ(label->getItemWidth(), c.itemWidth);
        EXPECT_FLOAT_EQ(label->getScale(), c.scale);
    }
}

TEST_F(PlayTest, ZoomingOutAndBackSwapsEachDigitMapTwiceOnly) {
    GameScene* scene = open(kLargestLevel);
    engine::ScrollView* view = scene->getScrollView();
    // Starts above 2/3, so the textures noted below are those of the largest map.
    view->setZoomScale(0.9f);
    std::vector<const engine::Texture*> shown;
    for (const auto& block : scene->getBlocks()) {
        if (block.label) {
            shown.push_back(block.label->getTexture());
        }
    }
    std::vector<int> swaps(shown.size(), 0);
    // Only two steps cross the 2/3 limit: 0.7 to 0.6 on the way out and 0.65 to 0.8 on the way
    // back. The turn at 0.5 stays above 1/3, so the third map is never reached.
    for (float zoom : {0.85f, 0.7f, 0.6f, 0.5f, 0.55f, 0.65f, 0.8f, 0.9f}) {
        view->setZoomScale(zoom);
        std::size_t i = 0;
        for (const auto& block : scene->getBlocks()) {
            if (block.label) {
                // `shown` and `swaps` hold labelled blocks only, so `i` may advance only inside
                // this branch or the entries would slip out of step.
                swaps[i] += block.label->getTexture() != shown[i] ? 1 : 0;
                shown[i] = block.label->getTexture();
                ++i;
            }
        }
    }
    for (int count : swaps) {
        EXPECT_EQ(count, 2);
    }
}

TEST_F(PlayTest, ZoomKeepsLinesFramesAndCursorAtTheirScreenSize) {
    GameScene* scene = open(kPlainLevel);
    engine::ScrollView* view = scene->getScrollView();
    for (float zoom : {0.7f, 0.9f, 1.0f}) {
        SCOPED_TRACE(zoom);
        view->setZoomScale(zoom);
        const float actual = view->getZoomScale();
        // The cursor's scale cancels the view's zoom while its preferred size carries the zoom. At
        // 0.7 it is 86.8 wide and scaled by 1 / 0.7, which is 124 board units again: the size
        // follows the board, the border does not.
        EXPECT_FLOAT_EQ(scene->getCursor()->getScale(), 1 / actual);
        EXPECT_FLOAT_EQ(scene->getCursor()->getPreferredSize().width, 124 * actual);
        EXPECT_FLOAT_EQ(scene->getBoardBox()->getPreferredSize().width, 1204 * actual);
        engine::Sprite* line = scene->getHorizontalLines().front();
        EXPECT_FLOAT_EQ(line->getScaleY(), 1 / actual);  // k = 1 on this frame
        // Lengthwise the line is not compensated: it spans ten blocks of 120 at every zoom.
        EXPECT_FLOAT_EQ(line->getScaleX() * line->getContentSize().width, 1200);
        for (engine::Sprite* bar : {scene->getCursorLineH(), scene->getCursorLineV()}) {
            // One block long on the board, a constant thickness on the screen.
            EXPECT_NEAR(
                bar->getScaleX() * bar->getContentSize().width * scene->getCursor()->getScale(),
                120, 1e-3);
            // The cursor's own scale already cancels the zoom, so the bar needs no correction of
            // its own.
            EXPECT_FLOAT_EQ(bar->getScaleY(), 1);
        }
        EXPECT_FLOAT_EQ(scene->getCursorEdge()->getPreferredSize().width, 124 * actual + 2);
    }
}

TEST_F(PlayTest, APinchZoomsTheBoardAndRelaysItOut) {
    GameScene* scene = open(kLargestLevel);
    engine::ScrollView* view = scene->getScrollView();
    const float fit = view->getZoomScale();
    // Away from the cursor, which sits in the middle of the view.
    driver_->pinch(Vec2(384, 400), 100, 300);
    const float zoom = view->getZoomScale();
    // Spreading the fingers from 100 to 300 triples the zoom, unless that passes the maximum of 1.
    EXPECT_NEAR(zoom, std::min(1.0f, fit * 3), 1e-3);
    EXPECT_FLOAT_EQ(scene->getCursor()->getScale(), 1 / zoom);
    EXPECT_TRUE(scene->getHistory().empty());
}

TEST_F(PlayTest, ABoardLargerThanTheViewCannotBeDraggedPastItsEdges) {
    GameScene* scene = open(kLargestLevel);
    engine::ScrollView* view = scene->getScrollView();
    view->setZoomScale(1);
    // Pan far to the right and up, starting away from the cursor.
    const Vec2 start(100, 300);
    driver_->drag(start, start + Vec2(3000, -3000), 20);
    Vec2 offset = view->getContentOffset();
    // An offset of 0 puts the board's left edge on the view's; the minimum y puts its top edge at
    // the view's top. The offset stays between that minimum and 0 on both axes.
    EXPECT_FLOAT_EQ(offset.x, 0);
    EXPECT_FLOAT_EQ(offset.y, view->getMinContainerOffset().y);
    // Twice as far as the first drag, as this one has to cross the whole board from one limit to
    // the other.
    driver_->drag(start, start + Vec2(-6000, 6000), 20);
    offset = view->getContentOffset();
    EXPECT_FLOAT_EQ(offset.x, view->getMinContainerOffset().x);
    EXPECT_FLOAT_EQ(offset.y, 0);
}

TEST_F(PlayTest, ABoardNarrowerThanTheViewStaysCentredWhateverTheDrag) {
    GameScene* scene = open(kPlainLevel);
    engine::ScrollView* view = scene->getScrollView();
    const Vec2 before = view->getContentOffset();
    driver_->drag(Vec2(20, 200), Vec2(400, 900), 10);
    EXPECT_NEAR(view->getContentOffset().x, before.x, 1e-3);
    EXPECT_NEAR(view->getContentOffset().y, before.y, 1e-3);
}

TEST_F(PlayTest, ASmallBoardGetsNoZoomRange) {
    // Level index 0 is 5 x 5: 604 units fit the view at natural size.
    GameScene* scene = open(0);
    engine::ScrollView* view = scene->getScrollView();
    // Filling the width would need 764 / 604, more than 1, so the fit stops at 1. Minimum and
    // maximum are then equal and the pinch has no room to act.
    EXPECT_FLOAT_EQ(view->getMinZoomScale(), 1);
    EXPECT_FLOAT_EQ(view->getMaxZoomScale(), 1);
    driver_->pinch(Vec2(384, 500), 100, 300);
    EXPECT_FLOAT_EQ(view->getZoomScale(), 1);
}

}  // namespace
}  // namespace play_test
