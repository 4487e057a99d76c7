// Keyboard and mouse play on the real play scene, driven headless: every key and click must
// act through the scene's own touch handling, as a finger would.

#include <gtest/gtest.h>

#include <memory>

#include "engine/events/EventKeyboard.h"
#include "engine/platform/InputRouter.h"
#include "engine/ui/ScrollView.h"
#include "game/app/GameApp.h"
#include "game/play/GameScene.h"
#include "game/ui/PopupLayer.h"
#include "host/desktop/play/DesktopPlayInput.h"
#include "tests/game/play/PlayFixture.h"

namespace play_test {
namespace {

using engine::KeyCode;
using engine::Vec2;
using vantorelle::desktop::DesktopPlayInput;

class PlayInputTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        input_ = std::make_unique<DesktopPlayInput>();
    }
    void TearDown() override {
        input_.reset();
        PlayTest::TearDown();
    }

    void press(KeyCode key) { driver_->pressKey(key); }
    void withShift(KeyCode key) {
        driver_->keyDown(KeyCode::Shift);
        press(key);
    }
    // A mouse click (the window's touch 0) and the frame that acts on it.
    void click(const Vec2& at) {
        driver_->touchDown(at, 0);
        driver_->touchUp(at, 0);
        driver_->advanceFrames(1);
    }
    void rightClick(Vec2 at) {
        driver_->sendCustomEvent(engine::InputRouter::kSecondaryClickEvent, &at);
    }

    std::unique_ptr<DesktopPlayInput> input_;
};

TEST_F(PlayInputTest, ArrowsMoveTheCursorOneBlockAndSpaceOrEnterTapIt) {
    open(kPlainLevel);
    const int width = scene_->getBoardWidth();
    const int start = scene_->getSelected();
    struct Case {
        KeyCode key;
        int step;
    };
    int expected = start;
    for (const Case& c :
         {Case{KeyCode::Right, 1}, Case{KeyCode::Up, -width}, Case{KeyCode::Left, -1},
          Case{KeyCode::Left, -1}, Case{KeyCode::Down, width}}) {
        press(c.key);
        expected += c.step;
        EXPECT_EQ(scene_->getSelected(), expected);
        EXPECT_EQ(scene_->getCursor()->getPosition(), scene_->blockPosition(expected));
    }
    EXPECT_TRUE(scene_->getHistory().empty());  // moving decides nothing

    press(KeyCode::Space);
    EXPECT_EQ(scene_->getBlockState(expected), 1);
    press(KeyCode::Enter);
    EXPECT_EQ(scene_->getBlockState(expected), 2);
    EXPECT_EQ(scene_->getHistory().size(), 2u);
}

TEST_F(PlayInputTest, TheCursorStopsAtTheBoardsEdge) {
    open(kPlainLevel);
    for (int i = 0; i < scene_->getBoardWidth() + 3; ++i) {
        press(KeyCode::Left);
    }
    EXPECT_EQ(scene_->getSelected() % scene_->getBoardWidth(), 0);
    for (int i = 0; i < scene_->getBoardHeight() + 3; ++i) {
        press(KeyCode::Up);
    }
    EXPECT_EQ(scene_->getSelected(), 0);
}

TEST_F(PlayInputTest, ShiftWithArrowsPaintsLikeAHold) {
    open(kPlainLevel);
    const int start = scene_->getSelected();
    withShift(KeyCode::Right);
    press(KeyCode::Right);
    // The hold paints the first block, each step the next; nothing is selected yet.
    EXPECT_EQ(scene_->getBlockState(start), 1);
    EXPECT_EQ(scene_->getBlockState(start + 1), 1);
    EXPECT_EQ(scene_->getBlockState(start + 2), 1);
    EXPECT_EQ(scene_->getHistory().size(), 3u);
    driver_->keyUp(KeyCode::Shift);
    EXPECT_EQ(scene_->getSelected(), start + 2);
    // After the paint the arrows only move again.
    press(KeyCode::Right);
    EXPECT_EQ(scene_->getSelected(), start + 3);
    EXPECT_EQ(scene_->getBlockState(start + 3), 0);
}

TEST_F(PlayInputTest, ShiftReleasedWhileInTheBackgroundNoLongerPaints) {
    open(kPlainLevel);
    const int start = scene_->getSelected();
    // The window's keys and its trip to the background come through the router, as in the
    // host; the router tells the game as the application does.
    engine::InputRouter router(
        {.background =
             [this] { driver_->sendCustomEvent(vantorelle::GameApp::kEnterBackgroundEvent); },
         .foreground = {},
         .quit = {}});
    auto send = [&router](engine::InputEvent::Type type, KeyCode key = KeyCode::None) {
        engine::InputEvent event;
        event.type = type;
        event.key = key;
        router.handle(event);
    };
    using Type = engine::InputEvent::Type;
    send(Type::KeyDown, KeyCode::Shift);
    send(Type::KeyDown, KeyCode::Right);
    send(Type::KeyUp, KeyCode::Right);
    ASSERT_EQ(scene_->getBlockState(start + 1), 1);

    send(Type::Background);
    send(Type::KeyUp, KeyCode::Shift);  // released while away: never arrives
    send(Type::Foreground);
    // The paint ended on the way out, and the arrow only moves now.
    EXPECT_EQ(scene_->getSelected(), start + 1);
    send(Type::KeyDown, KeyCode::Right);
    send(Type::KeyUp, KeyCode::Right);
    EXPECT_EQ(scene_->getSelected(), start + 2);
    EXPECT_EQ(scene_->getBlockState(start + 2), 0);
    EXPECT_EQ(scene_->getHistory().size(), 2u);
}

TEST_F(PlayInputTest, TabUndoRedoAndPauseTapTheirButtons) {
    open(kPlainLevel);
    const int block = scene_->getSelected();
    press(KeyCode::Space);
    press(KeyCode::Space);
    ASSERT_EQ(scene_->getHistoryPosition(), 2);

    driver_->keyDown(KeyCode::Ctrl);
    press(KeyCode::Z);
    EXPECT_EQ(scene_->getHistoryPosition(), 1);
    EXPECT_EQ(scene_->getBlockState(block), 1);
    press(KeyCode::Y);
    EXPECT_EQ(scene_->getHistoryPosition(), 2);
    press(KeyCode::Z);
    driver_->keyDown(KeyCode::Shift);
    press(KeyCode::Z);  // Ctrl+Shift+Z redoes
    EXPECT_EQ(scene_->getHistoryPosition(), 2);
    driver_->keyUp(KeyCode::Shift);
    driver_->keyUp(KeyCode::Ctrl);
    // Without Ctrl, Z is no key of the game.
    press(KeyCode::Z);
    EXPECT_EQ(scene_->getHistoryPosition(), 2);

    press(KeyCode::Tab);
    EXPECT_EQ(scene_->getInputMode(), 1);
    press(KeyCode::Tab);
    EXPECT_EQ(scene_->getInputMode(), 0);

    ASSERT_TRUE(scene_->isTimeRunning());
    press(KeyCode::P);
    EXPECT_FALSE(scene_->isTimeRunning());
    // Under the pause popup the keys reach nothing of the board.
    const int selected = scene_->getSelected();
    press(KeyCode::Right);
    press(KeyCode::Space);
    EXPECT_EQ(scene_->getSelected(), selected);
    EXPECT_EQ(scene_->getHistory().size(), 2u);
}

TEST_F(PlayInputTest, KeysWaitWhileACourseStepIsShown) {
    open(0);  // level 1 opens with its course
    ASSERT_NE(driver_->find(GameScene::kCourseOverlayName), nullptr);
    const int selected = scene_->getSelected();
    press(KeyCode::Right);
    press(KeyCode::Space);
    click(worldOfBlock(0));
    EXPECT_EQ(scene_->getSelected(), selected);
    EXPECT_TRUE(scene_->getHistory().empty());
}

TEST_F(PlayInputTest, PlusAndMinusZoomTheBoard) {
    open(kLargestLevel);
    engine::ScrollView* view = scene_->getScrollView();
    const float fit = view->getZoomScale();
    press(KeyCode::Plus);
    EXPECT_GT(view->getZoomScale(), fit);
    press(KeyCode::Minus);
    EXPECT_NEAR(view->getZoomScale(), fit, 1e-3);
}

TEST_F(PlayInputTest, ArrowsScrollAZoomedBoardToKeepTheCursorInView) {
    open(kLargestLevel);
    engine::ScrollView* view = scene_->getScrollView();
    for (int i = 0; i < 6; ++i) {
        press(KeyCode::Plus);
    }
    // Far wider than the view.
    ASSERT_GT(view->getZoomScale() * 120 * scene_->getBoardWidth(), 3 * 768);
    const Vec2 origin = view->convertToWorldSpace(Vec2());
    const engine::Rect shown(origin.x, origin.y, view->getViewSize().width,
                             view->getViewSize().height);
    for (int i = 0; i < scene_->getBoardWidth(); ++i) {
        press(KeyCode::Right);
        const Vec2 at = scene_->getBoard()->convertToWorldSpace(scene_->getCursor()->getPosition());
        ASSERT_TRUE(shown.containsPoint(at)) << "step " << i;
    }
    EXPECT_EQ(scene_->getSelected() % scene_->getBoardWidth(), scene_->getBoardWidth() - 1);
}

TEST_F(PlayInputTest, ALeftClickMovesTheCursorAndTapsARightClickMarksWhite) {
    open(kPlainLevel);
    const int start = scene_->getSelected();
    const int target = start - 2 * scene_->getBoardWidth() - 2;
    click(worldOfBlock(target));
    EXPECT_EQ(scene_->getSelected(), target);
    EXPECT_EQ(scene_->getBlockState(target), 1);

    const int other = target + 3;
    rightClick(worldOfBlock(other));
    EXPECT_EQ(scene_->getSelected(), other);
    EXPECT_EQ(scene_->getBlockState(other), 2);
    rightClick(worldOfBlock(other));  // already white: stays white
    EXPECT_EQ(scene_->getBlockState(other), 2);
    rightClick(worldOfBlock(target));  // black becomes white
    EXPECT_EQ(scene_->getBlockState(target), 2);

    // A click on the cursor is the scene's own tap, once; a click beside the board nothing.
    const std::size_t moves = scene_->getHistory().size();
    click(worldOfBlock(scene_->getSelected()));
    EXPECT_EQ(scene_->getHistory().size(), moves + 1);
    click(Vec2(2, 2));
    EXPECT_EQ(scene_->getHistory().size(), moves + 1);
}

TEST_F(PlayInputTest, ADragOfTheMouseStillPansInsteadOfClicking) {
    open(kPlainLevel);
    const int start = scene_->getSelected();
    const Vec2 from = worldOfBlock(start - 2);
    driver_->touchDown(from, 0);
    driver_->touchMove(from + Vec2(40, 0), 0);
    driver_->touchUp(from + Vec2(40, 0), 0);
    driver_->advanceFrames(1);
    EXPECT_EQ(scene_->getSelected(), start);
    EXPECT_TRUE(scene_->getHistory().empty());
}

}  // namespace
}  // namespace play_test
