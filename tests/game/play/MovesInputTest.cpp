/*
 * Plays a 10 x 10 level through simulated touches and checks what each gesture does to the blocks,
 * the move history, the sounds and the clue digits. A block's state is 0 for blank, 1 for black
 * and 2 for white. Input mode 0 acts on the block under the cursor, mode 1 on the 3x3 square
 * around a clue. Tests prepare a board with `blockChange`, whose last argument decides whether the
 * change enters the history, so prepared blocks do not count as moves. The last test solves the
 * whole level and follows the completion sequence up to leaving the scene.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/drawing/LabelAtlas.h"
#include "engine/drawing/Scale9Sprite.h"
#include "engine/drawing/Sprite.h"
#include "engine/ui/ControlButton.h"
#include "game/puzzle/AreaFill.h"
#include "game/ui/PopupLayer.h"
#include "tests/game/play/PlayFixture.h"

namespace play_test {
namespace {

using engine::Color3B;
using engine::Vec2;

// Shown by a clue with more black blocks in its square than its number allows.
constexpr Color3B kOrange{204, 102, 0};

// Has the plain level open before each test body, so `scene_` is set and block 55 is selected. The
// helpers find clues and read their digits.
class MovesTest : public PlayTest {
protected:
    void SetUp() override {
        // The base goes first: `open` needs the driver and the sprite frames it sets up.
        PlayTest::SetUp();
        open(kPlainLevel);
    }
    void TearDown() override {
        // The factory is static and would outlive the test, while the one set below holds a
        // reference to a local counter of its test.
        GameScene::setLevelCompletePopupFactory({});
        PlayTest::TearDown();
    }

    // A clue block whose 3x3 square lies wholly on the board, its clue within the bounds.
    int innerClue(int minClue = 0, int maxClue = 9) const {
        // A neighbour list includes the block itself, so 9 entries mean that no board edge cuts
        // the square. The first match in block order is returned. The bounds let a test ask for a
        // clue that leaves room for its case; without a match the test is marked failed and the
        // result is -1.
        for (const auto& block : scene_->getBlocks()) {
            if (!block.label || scene_->getNeighbours()[block.index].size() != 9) {
                continue;
            }
            const int value = std::stoi(block.label->getString());
            if (value >= minClue && value <= maxClue) {
                return block.index;
            }
        }
        ADD_FAILURE() << "no such clue";
        return -1;
    }
    // Only for blocks with a clue: the label is null on the others, here and in `digitColour`.
    int clueOf(int block) const { return std::stoi(scene_->getBlocks()[block].label->getString()); }
    Color3B digitColour(int block) const { return scene_->getBlocks()[block].label->getColor(); }
    void tapModeButton() {
        driver_->tap(engine::test::HeadlessDriver::worldCenter(scene_->getModeButton()));
    }
};

TEST_F(MovesTest, TapsCycleTheSelectedBlockEachAMoveWithItsSound) {
    const int block = scene_->getSelected();
    std::vector<int> seen;
    for (int i = 0; i < 3; ++i) {
        tapCursor();
        seen.push_back(scene_->getBlockState(block));
    }
    // Blank to black to white and back to blank. The return to blank is recorded and heard like
    // the other two.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(sounds_, (std::vector<std::string>{"black", "white", "blank"}));
    EXPECT_EQ(scene_->getHistory().size(), 3u);
    EXPECT_EQ(scene_->getBlocks()[block].sprite->getTag(), 0);
    EXPECT_EQ(scene_->getBlocks()[block].sprite->getColor(), Color3B::white());
    EXPECT_TRUE(scene_->getUndoButton()->isEnabled());
    EXPECT_FALSE(scene_->getRedoButton()->isEnabled());
}

// The second call changes nothing on the board, yet it adds a history entry and plays its sound:
// moves are not filtered by whether they had an effect.
TEST_F(MovesTest, SettingTheSameStateAgainIsStillAMove) {
    scene_->blockChange({3}, 1, true);
    scene_->blockChange({3}, 1, true);
    EXPECT_EQ(scene_->getHistory().size(), 2u);
    EXPECT_EQ(sounds_, (std::vector<std::string>{"black", "black"}));
}

// Holding still for a second paints: blank -> black, black -> white, white -> blank; the drag
// then paints every block it passes, except that black never covers white.
TEST_F(MovesTest, HoldThenDragPaintsTheNextState) {
    struct Case {
        int start;
        int painted;
        std::vector<int> after;  // blocks 56, 57, 58 starting blank, black, white
    };
    // With a blank start the hold paints black: 56 turns black, 57 already is, and 58 stays white.
    // White and blank have no such exception and cover all three blocks.
    const Case kCases[] = {
        {0, 1, {1, 1, 2}},
        {1, 2, {2, 2, 2}},
        {2, 0, {0, 0, 0}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.start);
        // Opened anew because the previous case ended with block 58 selected.
        open(kPlainLevel);
        ASSERT_EQ(scene_->getSelected(), 55);
        scene_->blockChange({55}, c.start, false);
        scene_->blockChange({57}, 1, false);
        scene_->blockChange({58}, 2, false);
        const Vec2 from = cursorWorld();
        driver_->touchDown(from);
        // The two waits lie on either side of one second: at 0.9 nothing has happened yet, at 1.1
        // the block is painted.
        driver_->advance(0.9);
        EXPECT_EQ(scene_->getBlockState(55), c.start);
        driver_->advance(0.2);
        EXPECT_EQ(scene_->getBlockState(55), c.painted);
        for (int block : {56, 57, 58}) {
            driver_->touchMove(worldOfBlock(block));
            // Each move gets a frame of its own before the next one is sent.
            driver_->advanceFrames(1);
        }
        driver_->touchUp(worldOfBlock(58));
        EXPECT_EQ(scene_->getBlockState(55), c.painted);
        EXPECT_EQ((std::vector<int>{scene_->getBlockState(56), scene_->getBlockState(57),
                                    scene_->getBlockState(58)}),
                  c.after);
        // Lifting selects the block under the cursor.
        EXPECT_EQ(scene_->getSelected(), 58);
    }
}

TEST_F(MovesTest, HoldPaintingRecordsOneMovePerBlock) {
    scene_->blockChange({57}, 2, false);
    driver_->touchDown(cursorWorld());
    driver_->advance(1.05);
    for (int block : {56, 57, 58, 59}) {
        driver_->touchMove(worldOfBlock(block));
        driver_->advanceFrames(1);
    }
    driver_->touchUp(worldOfBlock(59));
    // 55 by the hold, then 56, 58 and 59; 57 is white and stays.
    ASSERT_EQ(scene_->getHistory().size(), 4u);
    // An entry holds the block, its state before and its state after. Skipping 57 leaves no entry,
    // so 58 directly follows 56.
    EXPECT_EQ(scene_->getHistory()[1], (GameScene::Move{{56, 0, 1}}));
    EXPECT_EQ(scene_->getHistory()[2], (GameScene::Move{{58, 0, 1}}));
    EXPECT_EQ(scene_->getBlockState(57), 2);
}

TEST_F(MovesTest, SmallMovesKeepTheHoldAndLargerOnesCancelIt) {
    const Vec2 from = cursorWorld();
    driver_->touchDown(from);
    // A shift of about 12 units counts as a finger at rest: the hold still fires and the selection
    // stays.
    driver_->touchMove(from + Vec2(8, -9));
    driver_->advance(1.05);
    EXPECT_EQ(scene_->getBlockState(55), 1);
    driver_->touchUp(from + Vec2(8, -9));
    EXPECT_EQ(scene_->getSelected(), 55);

    driver_->touchDown(from);
    // A whole block away, about 76 units on screen at this zoom, the touch becomes a drag of the
    // cursor. The hold is dropped, nothing is painted, and lifting selects block 56 with the
    // cursor centred on it.
    driver_->touchMove(worldOfBlock(56));
    driver_->advance(1.05);
    driver_->touchUp(worldOfBlock(56));
    EXPECT_EQ(scene_->getBlockState(55), 1);
    EXPECT_EQ(scene_->getBlockState(56), 0);
    EXPECT_EQ(scene_->getSelected(), 56);
    EXPECT_EQ(scene_->getCursor()->getPosition(), scene_->blockPosition(56));
    EXPECT_EQ(scene_->getHistory().size(), 1u);
}

// The back key pauses while the finger still holds the cursor: the popup is up before the hold
// would fire, and the hold must not change the board under it.
TEST_F(MovesTest, PausingCancelsAPendingHold) {
    driver_->touchDown(cursorWorld());
    driver_->advance(0.5);
    driver_->pressKey(engine::KeyCode::Back);
    // 1.5 seconds in all, well past the point where the hold would have painted.
    driver_->advance(1.0);
    EXPECT_EQ(scene_->getBlockState(55), 0);
    EXPECT_TRUE(scene_->getHistory().empty());
    // Lifting the finger must not count as a tap either.
    driver_->touchUp(cursorWorld());
    EXPECT_EQ(scene_->getBlockState(55), 0);
}

TEST_F(MovesTest, TheCursorStopsHalfABlockFromTheEdges) {
    driver_->touchDown(cursorWorld());
    driver_->touchMove(Vec2(-500, 2000));
    // The cursor's centre is kept between 60 and 1140 on both axes, so it never reaches past the
    // 1200-unit board however far the finger goes.
    EXPECT_EQ(scene_->getCursor()->getPosition(), Vec2(60, 1200 - 60));
    driver_->touchMove(Vec2(2000, -500));
    EXPECT_EQ(scene_->getCursor()->getPosition(), Vec2(1200 - 60, 60));
    driver_->touchUp(Vec2(2000, -500));
    // The bottom right block: row 9, column 9, counted from the top left.
    EXPECT_EQ(scene_->getSelected(), 99);
}

TEST_F(MovesTest, TouchesOffTheCursorAreNotTheBoards) {
    // Block 0 is far from the cursor at 55. A touch that does not start on the cursor neither
    // plays a move nor changes the selection.
    driver_->tap(worldOfBlock(0));
    EXPECT_TRUE(scene_->getHistory().empty());
    EXPECT_EQ(scene_->getSelected(), 55);
}

TEST_F(MovesTest, BlockUnderAPointBelongsLeftAndBelowOnALine) {
    // Points are in board units with y upwards, while blocks count from the top row, so the bottom
    // row starts at 90. The point (120, 120) lies on two lines and goes to column 0 of that row;
    // half a unit further it is column 1 of the row above, 81.
    EXPECT_EQ(scene_->blockAt(Vec2(120, 120)), 90);  // bottom-left block
    EXPECT_EQ(scene_->blockAt(Vec2(120.5f, 120.5f)), 81);
    // The outer edge has no block to its left or below, so it belongs to the first one. Past the
    // far edges the result is -1.
    EXPECT_EQ(scene_->blockAt(Vec2(0, 0)), 90);
    EXPECT_EQ(scene_->blockAt(Vec2(1199, 1199)), 9);
    EXPECT_EQ(scene_->blockAt(Vec2(1201, 60)), -1);
    EXPECT_EQ(scene_->blockAt(Vec2(60, 1201)), -1);
}

TEST_F(MovesTest, AreaTapFillsTheBlanksOfTheCluesSquareInOneMove) {
    const int clue = innerClue();
    const auto& square = scene_->getNeighbours()[clue];
    // One black, one white, the rest blank.
    scene_->blockChange({square[1]}, 1, false);
    scene_->blockChange({square[2]}, 2, false);
    // The square of nine now has 1 black and 7 blank blocks; the expected fill comes from the
    // puzzle rule for these counts.
    const auto expected = vantorelle::puzzle::areaFillState(clueOf(clue), 1, 7);
    select(clue);
    tapModeButton();
    EXPECT_EQ(scene_->getInputMode(), 1);
    // The cursor now frames three blocks: 3 x 120 + 4 = 364, against 124 for one.
    EXPECT_FLOAT_EQ(scene_->getCursor()->getPreferredSize().width,
                    364 * scene_->getScrollView()->getZoomScale());
    tapCursor();
    ASSERT_EQ(scene_->getHistory().size(), 1u);
    // Seven blocks change in a single entry, so one undo would take back the whole fill.
    EXPECT_EQ(scene_->getHistory()[0].size(), 7u);
    for (std::size_t i = 0; i < square.size(); ++i) {
        const int want = i == 1 ? 1 : i == 2 ? 2 : expected;
        EXPECT_EQ(scene_->getBlockState(square[i]), want) << square[i];
    }
    EXPECT_EQ(sounds_.back(), expected == 1 ? "black" : "white");

    // Nothing left blank: still a move, empty, with its sound.
    sounds_.clear();
    tapCursor();
    ASSERT_EQ(scene_->getHistory().size(), 2u);
    EXPECT_TRUE(scene_->getHistory()[1].empty());
    EXPECT_EQ(sounds_.size(), 1u);
}

TEST_F(MovesTest, AreaTapOnAnExceededClueFillsBlack) {
    const int clue = innerClue(0, 7);
    const auto& square = scene_->getNeighbours()[clue];
    const int value = clueOf(clue);
    // Takes value + 1 neighbours, one more than the clue allows. The range starts after the clue's
    // own block, which stays blank so there is something left to fill. A clue of 7 needs all eight
    // neighbours, hence the upper bound of 7.
    std::vector<int> blacks(square.begin() + 1, square.begin() + 2 + value);
    scene_->blockChange(blacks, 1, false);
    select(clue);
    tapModeButton();
    tapCursor();
    for (int block : square) {
        EXPECT_EQ(scene_->getBlockState(block), 1) << block;
    }
}

TEST_F(MovesTest, AreaTapOffAClueDoesNothingAndTheModeSwitchesBack) {
    int plain = -1;
    // Finds the first block without a clue, where an area tap has no number to work from.
    for (const auto& block : scene_->getBlocks()) {
        if (!block.label) {
            plain = block.index;
            break;
        }
    }
    select(plain);
    tapModeButton();
    tapCursor();
    // No hold either in area mode.
    driver_->hold(cursorWorld(), 1.5);
    EXPECT_TRUE(scene_->getHistory().empty());
    tapModeButton();
    EXPECT_EQ(scene_->getInputMode(), 0);
    EXPECT_FLOAT_EQ(scene_->getCursor()->getPreferredSize().width,
                    124 * scene_->getScrollView()->getZoomScale());
}

TEST_F(MovesTest, ANewMoveErasesTheUndoneOnes) {
    scene_->blockChange({1}, 1, true);
    scene_->blockChange({2}, 1, true);
    scene_->blockChange({3}, 1, true);
    // Fires the buttons' action directly, without a touch. Two undos leave only the move on block
    // 1 in effect.
    scene_->getUndoButton()->sendActions(engine::Control::EventType::TouchUpInside);
    scene_->getUndoButton()->sendActions(engine::Control::EventType::TouchUpInside);
    EXPECT_EQ(states()[2], 0);
    EXPECT_EQ(states()[3], 0);
    EXPECT_TRUE(scene_->getRedoButton()->isEnabled());
    scene_->blockChange({4}, 2, true);
    // The undone moves on 2 and 3 are dropped and the new one takes their place: two entries,
    // position at the end, nothing to redo.
    EXPECT_EQ(scene_->getHistory().size(), 2u);
    EXPECT_EQ(scene_->getHistoryPosition(), 2);
    EXPECT_FALSE(scene_->getRedoButton()->isEnabled());
    EXPECT_EQ(scene_->getHistory()[1], (GameScene::Move{{4, 0, 2}}));
}

TEST_F(MovesTest, UndoAndRedoWalkTheHistoryWithoutMoveSounds) {
    scene_->blockChange({1}, 1, true);
    // One move over two blocks that differ beforehand: 1 is black, 2 is blank. Undoing it must
    // give each block its own earlier state, not a common one.
    scene_->blockChange({1, 2}, 2, true);
    sounds_.clear();
    auto press = [&](engine::ControlButton* button) {
        driver_->tap(engine::test::HeadlessDriver::worldCenter(button));
    };
    press(scene_->getUndoButton());
    EXPECT_EQ(states()[1], 1);
    EXPECT_EQ(states()[2], 0);
    press(scene_->getUndoButton());
    EXPECT_EQ(states()[1], 0);
    EXPECT_FALSE(scene_->getUndoButton()->isEnabled());
    press(scene_->getRedoButton());
    press(scene_->getRedoButton());
    EXPECT_EQ(states()[1], 2);
    EXPECT_EQ(states()[2], 2);
    EXPECT_FALSE(scene_->getRedoButton()->isEnabled());
    EXPECT_TRUE(scene_->getUndoButton()->isEnabled());
    EXPECT_TRUE(sounds_.empty());
    // Walking back and forth moves the position only; both entries are still there.
    EXPECT_EQ(scene_->getHistory().size(), 2u);
}

TEST_F(MovesTest, DigitsShowOverCountOwnBlackAndPlainColours) {
    // At least 1, so that the clue's own block can be among the exact count; at most 7, so that
    // one more block still fits in the square.
    const int clue = innerClue(1, 7);
    const auto& square = scene_->getNeighbours()[clue];
    const int value = clueOf(clue);
    EXPECT_EQ(digitColour(clue), Color3B::black());
    // Exactly the clue's count, its own block among them: white on black.
    std::vector<int> exact(square.begin(), square.begin() + value);
    scene_->blockChange(exact, 1, false);
    EXPECT_EQ(digitColour(clue), Color3B::white());
    // One more: orange, also while its own block is black.
    scene_->blockChange({square[static_cast<std::size_t>(value)]}, 1, false);
    EXPECT_EQ(digitColour(clue), kOrange);
    // Back under the count with its own block white: black.
    scene_->blockChange({square[0]}, 2, false);
    // With `square[0]` white the count drops from value + 1 to value: no longer exceeded, and the
    // digit no longer stands on black.
    EXPECT_EQ(digitColour(clue), Color3B::black());
}

TEST_F(MovesTest, AFullSolveByTapsEndsInTheCompletionSequence) {
    int popups = 0;
    GameScene::setLevelCompletePopupFactory([&popups](GameScene& scene) {
        EXPECT_EQ(scene.getLevelIndex(), kPlainLevel);
        ++popups;
        return vantorelle::PopupLayer::create("done", 844, false, false);
    });
    // Gives the level a stored entry before solving; the save made on completion must still begin
    // with its first field.
    vantorelle::LevelInfo::saveLevelInfo(kPlainLevel, "6|1.000000|0|0", engine::Variant());
    const auto& solution = scene_->getSolution();
    const int count = static_cast<int>(solution.size());
    // Expects a blank block: one tap makes it black, a second makes it white where the solution
    // has no black.
    auto decide = [&](int block) {
        select(block);
        tapCursor();
        if (!solution[block]) {
            tapCursor();
        }
    };
    // The last block is left out to show that completion waits for it.
    for (int block = 0; block < count - 1; ++block) {
        decide(block);
    }
    // Every block but one decided right: a blank block is never solved.
    EXPECT_FALSE(scene_->isCompleted());
    EXPECT_TRUE(scene_->isTimeRunning());
    decide(count - 1);
    ASSERT_TRUE(scene_->isCompleted());
    EXPECT_EQ(sounds_.back(), "result");
    // The closing move is heard first, then the result.
    EXPECT_EQ(sounds_[sounds_.size() - 2], solution[count - 1] ? "black" : "white");
    EXPECT_FALSE(scene_->isTimeRunning());
    EXPECT_FALSE(scene_->getCursor()->isVisible());
    EXPECT_FALSE(scene_->getScrollView()->isTouchEnabled());
    // The solved board is saved at once, for the pass the popup has yet to record.
    const std::string solvedSave = vantorelle::LevelInfo::getLevelInfo(kPlainLevel);
    EXPECT_EQ(solvedSave.substr(0, 2), "6|");
    // The record keeps one entry per move, so a white block, reached by two taps, adds two.
    EXPECT_EQ(vantorelle::LevelInfo::getLevelRecord(kPlainLevel).asVector().size(),
              scene_->getHistory().size());
    const float fit = (768.0f - 4) / 1204;
    // Completion halves the minimum zoom, as the sequence below goes under the fit, the usual
    // lower limit.
    EXPECT_FLOAT_EQ(scene_->getScrollView()->getMinZoomScale(), fit * 0.5f);
    const float timeAtEnd = scene_->getElapsed();

    // Out to half the fit, in to two thirds, out again, back to the fit; the popup then.
    float lowest = 1;
    float highestAfterLowest = 0;
    const double start = driver_->elapsed();
    // Stepped frame by frame to catch the turning points. The high point is sought only between
    // 0.5 and 1.0 seconds, because the zoom is at the larger fit both before the sequence and at
    // its end.
    while (driver_->elapsed() - start < 1.15) {
        driver_->advanceFrames(1);
        const float zoom = scene_->getScrollView()->getZoomScale();
        lowest = std::min(lowest, zoom);
        if (driver_->elapsed() - start > 0.5 && driver_->elapsed() - start < 1.0) {
            highestAfterLowest = std::max(highestAfterLowest, zoom);
        }
    }
    EXPECT_NEAR(lowest, fit * 0.5f, 1e-4);
    EXPECT_NEAR(highestAfterLowest, fit * 2 / 3, 1e-4);
    // No popup during the 1.15 seconds watched, and exactly one after 0.2 more.
    EXPECT_EQ(popups, 0);
    driver_->advance(0.2);
    EXPECT_EQ(popups, 1);
    EXPECT_NEAR(scene_->getScrollView()->getZoomScale(), fit, 1e-4);
    EXPECT_FLOAT_EQ(scene_->getElapsed(), timeAtEnd);
    // No more input, no save when leaving.
    tapCursor();
    // The tap would have cycled the block; it keeps the state the solution gives it.
    EXPECT_EQ(scene_->getBlockState(scene_->getSelected()),
              solution[scene_->getSelected()] ? 1 : 2);
    leave();
    EXPECT_EQ(vantorelle::LevelInfo::getLevelInfo(kPlainLevel), solvedSave);
}

}  // namespace
}  // namespace play_test
