// The guided courses of levels 1 and 2 played on the real level files with the gestures a
// player makes, the partly solved levels 3 to 6 and a plain level.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/drawing/Label.h"
#include "engine/drawing/Scale9Sprite.h"
#include "engine/events/EventKeyboard.h"
#include "engine/events/EventListenerTouch.h"
#include "engine/ui/ControlButton.h"
#include "game/common/CommonUtils.h"
#include "game/puzzle/Rules.h"
#include "tests/game/play/PlayFixture.h"

namespace play_test {
namespace {

using engine::Vec2;
using engine::test::HeadlessDriver;

// The painting of level 1's course, in the order of the course's list.
const std::vector<int> kPaintPath = {19, 13, 12, 7, 6, 5};

// The course tests drive the real scene through the headless driver and read it back by node
// names, block states and history. The fixture replaces the two popup factories with counters, so
// a test can tell how often a popup was asked for. The playLevelOne helpers bring the course to a
// chosen step, and every expected state relies on the steps before it having been played in order.
class CourseTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        // The factory belongs to the class GameScene, not to one scene, so it has to be set before
        // a level opens and stays set until it is cleared. Returning null means the request is
        // counted without any popup layer being built.
        GameScene::setLevelCompletePopupFactory([this](GameScene&) -> vantorelle::PopupLayer* {
            ++completePopups_;
            return nullptr;
        });
        GameScene::setPausePopupFactory([this](GameScene&) -> vantorelle::PopupLayer* {
            ++pausePopups_;
            return nullptr;
        });
    }
    void TearDown() override {
        // The stored lambdas capture this fixture. Left in place they would point to a destroyed
        // object when the next test's scene asks for a popup.
        GameScene::setLevelCompletePopupFactory({});
        GameScene::setPausePopupFactory({});
        PlayTest::TearDown();
    }

    // Collects the course steps that are direct children of the scene, in child order. There can
    // be two while one step hands over to the next, so tests that check for a clean handover
    // compare the size with 1.
    std::vector<engine::Node*> overlays() const {
        std::vector<engine::Node*> found;
        for (engine::Node* child : scene_->getChildren()) {
            if (child->getName() == GameScene::kCourseOverlayName) {
                found.push_back(child);
            }
        }
        return found;
    }
    // The last overlay found is the newest step; null means no course step is on the scene.
    engine::Node* overlay() const {
        const auto all = overlays();
        return all.empty() ? nullptr : all.back();
    }
    // The shown step's message; "" without a bar.
    std::string barText() const {
        engine::Node* top = overlay();
        // A missing overlay and an overlay without a bar both end as "". A test that must tell
        // them apart has to check overlay() as well.
        engine::Node* bar = top ? top->getChildByName(GameScene::kCourseBarName) : nullptr;
        if (!bar) {
            return "";
        }
        return static_cast<engine::Label*>(bar->getChildByName(GameScene::kCourseTextName))
            ->getString();
    }
    engine::Node* finger() const {
        engine::Node* top = overlay();
        return top ? top->getChildByName(GameScene::kCourseFingerName) : nullptr;
    }
    // Expected messages come from the same language table by key, so the tests hold whatever the
    // wording is.
    static std::string text(const char* key) {
        return vantorelle::LocalLanguage::getInstance()->localizedString(key);
    }
    // Off the board and clear of every control.
    static Vec2 anywhere() { return Vec2(40, 150); }
    Vec2 modeButton() const { return HeadlessDriver::worldCenter(scene_->getModeButton()); }

    // Moves the finger that is down from `from` through the centres of `blocks`, at most 20
    // points a frame.
    void slideThrough(Vec2 from, const std::vector<int>& blocks) {
        for (const int block : blocks) {
            const Vec2 to = worldOfBlock(block);
            // At least one move is sent even for a distance of zero. Paths that begin with the
            // block already under the finger depend on it: that one move on the spot is what
            // paints the first block.
            const int steps = std::max(1, static_cast<int>(from.distance(to) / 20));
            for (int i = 1; i <= steps; ++i) {
                driver_->advanceFrames(1);
                driver_->touchMove(from.lerp(to, static_cast<float>(i) / steps));
            }
            // Each leg starts where the last one ended, so the finger never jumps between blocks.
            from = to;
        }
    }

    // What a player does at each step of level 1's course.
    void playLevelOneStep(int step) {
        switch (step) {
            case 1:
            case 9:
            case 11:
                driver_->tap(anywhere());
                break;
            case 2:
                driver_->drag(worldOfBlock(12), worldOfBlock(0));
                break;
            // The same tap serves both steps because a block goes from blank to black on the first
            // and from black to white on the second.
            case 3:
            case 4:
                driver_->tap(worldOfBlock(0));
                break;
            case 5:
                driver_->drag(worldOfBlock(0), worldOfBlock(19));
                break;
            case 6:
                // The finger stays down: step 7 goes on with it.
                driver_->touchDown(worldOfBlock(19));
                // Longer than the half second a hold needs, so the step is over before the next
                // gesture.
                driver_->advance(0.6);
                break;
            case 7:
                slideThrough(worldOfBlock(19), kPaintPath);
                driver_->touchUp(worldOfBlock(5));
                break;
            case 8:
            case 13:
                driver_->tap(modeButton());
                break;
            case 10:
                // The drag has to begin on the cursor, wherever the earlier steps left it.
                driver_->drag(cursorWorld(), worldOfBlock(15));
                break;
            case 12:
                driver_->tap(cursorWorld());
                break;
            case 14:
                driver_->drag(cursorWorld(), worldOfBlock(23));
                break;
            case 15:
                driver_->tap(worldOfBlock(23));
                break;
            default:
                FAIL() << "no step " << step;
        }
        driver_->advanceFrames(1);
    }
    // Plays the steps before the given one, which is then the one shown and not yet done. With 7
    // the finger is still down on block 19, so the caller must go on with moves and lift it, not
    // press again.
    void playLevelOneUpTo(int step) {
        for (int s = 1; s < step; ++s) {
            playLevelOneStep(s);
        }
    }

    // Undecided blocks in ascending index order.
    std::vector<int> blanks() const {
        std::vector<int> result;
        for (int i = 0; i < scene_->getBoardWidth() * scene_->getBoardHeight(); ++i) {
            if (scene_->getBlockState(i) == vantorelle::puzzle::kBlank) {
                result.push_back(i);
            }
        }
        return result;
    }
    // Every block but `open` as the solution has it, those blank.
    void expectSolvedBut(const std::vector<int>& open) const {
        // Order and repeats in the list do not matter, and an index beyond the board is never
        // looked up, so it has no effect.
        const std::set<int> left(open.begin(), open.end());
        for (int i = 0; i < scene_->getBoardWidth() * scene_->getBoardHeight(); ++i) {
            const int wanted = left.count(i)
                                   ? vantorelle::puzzle::kBlank
                                   : vantorelle::puzzle::solutionState(scene_->getSolution()[i]);
            EXPECT_EQ(scene_->getBlockState(i), wanted) << "block " << i;
        }
    }

    // Each test gets a new fixture object, so both counts start at 0.
    int completePopups_ = 0;
    int pausePopups_ = 0;
};

// --- level 1 ------------------------------------------------------------------------------------

TEST_F(CourseTest, LevelOneTeachesEveryGestureAndEndsSolvedWithThePopup) {
    // Levels are counted from 0 here: open(0) is level 1.
    open(0);
    const std::vector<int> presolvedWhite = {1, 2, 3, 4, 8, 9, 17, 22};
    const std::vector<int> presolvedBlack = {14, 18, 24};
    for (const int b : presolvedWhite)
        EXPECT_EQ(scene_->getBlockState(b), 2) << b;
    for (const int b : presolvedBlack)
        EXPECT_EQ(scene_->getBlockState(b), 1) << b;
    // 25 blocks less 8 white and 3 black leave 14. The course decides exactly these: block 0, the
    // 6 painted ones, the 6 of the area tap and block 23.
    EXPECT_EQ(blanks().size(), 14u);
    // Blocks solved in advance are not moves, so the history counts below include only what the
    // player did.
    EXPECT_TRUE(scene_->getHistory().empty());
    EXPECT_FALSE(scene_->getCursor()->isVisible());
    EXPECT_FALSE(scene_->isTimeRunning());
    EXPECT_EQ(barText(), text("TC_0"));
    EXPECT_EQ(finger(), nullptr);
    EXPECT_EQ(overlay()->getLocalZOrder(), GameScene::kCourseZOrder);

    playLevelOneStep(1);  // a tap anywhere, with the click
    EXPECT_EQ(std::count(sounds_.begin(), sounds_.end(), "click"), 1);
    EXPECT_TRUE(scene_->getCursor()->isVisible());
    EXPECT_EQ(barText(), text("TC_1"));
    // The finished step must be gone once the next one is shown.
    EXPECT_EQ(overlays().size(), 1u);

    playLevelOneStep(2);  // cursor from 12 to 0
    EXPECT_EQ(scene_->getSelected(), 0);
    EXPECT_EQ(barText(), text("TC_2"));
    ASSERT_NE(finger(), nullptr);

    playLevelOneStep(3);  // the finishing tap also decides block 0
    EXPECT_EQ(scene_->getBlockState(0), 1);
    EXPECT_EQ(barText(), text("TC_3"));
    playLevelOneStep(4);
    EXPECT_EQ(scene_->getBlockState(0), 2);
    // Black and then white on the same block count as two moves.
    EXPECT_EQ(scene_->getHistory().size(), 2u);
    EXPECT_EQ(barText(), text("TC_1"));

    playLevelOneStep(5);
    EXPECT_EQ(scene_->getSelected(), 19);
    EXPECT_EQ(barText(), text("TC_4"));

    playLevelOneStep(6);  // the hold ends the step while the finger is down
    EXPECT_EQ(barText(), text("TC_5"));
    // Holding only ends the step; the block is painted by the first move of the next one.
    EXPECT_EQ(scene_->getBlockState(19), 0);

    playLevelOneStep(7);
    for (const int b : kPaintPath)
        EXPECT_EQ(scene_->getBlockState(b), 1) << b;
    // The 2 moves on block 0 and one for each of the 6 painted blocks.
    EXPECT_EQ(scene_->getHistory().size(), 8u);
    EXPECT_EQ(barText(), text("TC_6"));

    playLevelOneStep(8);  // the tap on the mode button switches the mode too
    EXPECT_EQ(scene_->getInputMode(), 1);
    EXPECT_EQ(barText(), text("TC_7"));
    playLevelOneStep(9);
    EXPECT_EQ(barText(), text("TC_1"));
    playLevelOneStep(10);
    EXPECT_EQ(scene_->getSelected(), 15);
    EXPECT_EQ(barText(), text("TC_8"));
    playLevelOneStep(11);
    EXPECT_EQ(barText(), text("TC_9"));

    playLevelOneStep(12);  // an area tap on clue 0
    // Block 15 lies on the left edge, so its square has 6 blocks instead of 9. All of them were
    // still blank, and the clue's 0 makes them white.
    for (const int b : {10, 11, 15, 16, 20, 21})
        EXPECT_EQ(scene_->getBlockState(b), 2) << b;
    EXPECT_EQ(barText(), text("TC_10"));
    EXPECT_FALSE(scene_->isTimeRunning());

    playLevelOneStep(13);  // back to single blocks; the time starts
    EXPECT_EQ(scene_->getInputMode(), 0);
    EXPECT_TRUE(scene_->isTimeRunning());
    // An empty text alone would also fit a course that had ended, so the overlay is checked first.
    ASSERT_NE(overlay(), nullptr);
    EXPECT_EQ(barText(), "");

    playLevelOneStep(14);
    EXPECT_EQ(scene_->getSelected(), 23);
    ASSERT_NE(finger(), nullptr);
    // Block 23 is the last blank one; moving the cursor there must not complete the level yet.
    EXPECT_EQ(completePopups_, 0);

    playLevelOneStep(15);
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_EQ(scene_->getBlockState(23), 1);
    EXPECT_TRUE(scene_->isCompleted());
    EXPECT_TRUE(blanks().empty());
    // The popup comes some time after the last block, so time has to pass before it is counted.
    // Exactly one request may have been made by then.
    driver_->advance(3);
    EXPECT_EQ(completePopups_, 1);
}

TEST_F(CourseTest, LiftingHalfwayThroughThePaintingAsksToGoOnFromTheLastBlock) {
    open(0);
    playLevelOneUpTo(7);
    // The path starts with 19 itself because the finger already rests there and only a move
    // paints.
    slideThrough(worldOfBlock(19), {19, 13, 12});
    driver_->touchUp(worldOfBlock(12));
    EXPECT_EQ(barText(), text("TC_5_1"));
    ASSERT_NE(finger(), nullptr);
    EXPECT_TRUE(finger()->isVisible());
    // The finger's tag holds the block it points at, here the last one painted instead of the
    // start of the path.
    EXPECT_EQ(finger()->getTag(), 12);
    EXPECT_EQ(finger()->getPosition(), worldOfBlock(12) + Vec2(45, -45));
    EXPECT_EQ(scene_->getSelected(), 12);
    EXPECT_EQ(cursorWorld(), worldOfBlock(12));
    // 2 moves on block 0 from the earlier steps and 3 for blocks 19, 13 and 12.
    EXPECT_EQ(scene_->getHistory().size(), 5u);

    // A drag away from block 12 does not start the painting.
    driver_->drag(worldOfBlock(6), worldOfBlock(5));
    EXPECT_EQ(scene_->getBlockState(6), 0);
    EXPECT_EQ(scene_->getBlockState(5), 0);
    EXPECT_EQ(barText(), text("TC_5_1"));

    // From block 12 it goes on; 12 is painted again as a move of its own.
    driver_->touchDown(worldOfBlock(12));
    slideThrough(worldOfBlock(12), {12, 7, 6, 5});
    driver_->touchUp(worldOfBlock(5));
    for (const int b : kPaintPath)
        EXPECT_EQ(scene_->getBlockState(b), 1) << b;
    // 5 moves before and 4 now: 12 once more, then 7, 6 and 5.
    EXPECT_EQ(scene_->getHistory().size(), 9u);
    EXPECT_EQ(barText(), text("TC_6"));
}

TEST_F(CourseTest, TheHoldNeedsHalfASecondOfStillness) {
    open(0);
    playLevelOneUpTo(6);
    const Vec2 block = worldOfBlock(19);
    // Moving more than 10 points cancels it.
    driver_->touchDown(block);
    driver_->advance(0.2);
    driver_->touchMove(block + Vec2(15, 0));
    // 0.2 and 0.6 seconds make 0.8 with the finger down, so without the cancelling move the hold
    // would have been reached.
    driver_->advance(0.6);
    EXPECT_EQ(barText(), text("TC_4"));
    driver_->touchUp(block + Vec2(15, 0));
    // Lifting cancels it.
    driver_->touchDown(block);
    driver_->advance(0.3);
    driver_->touchUp(block);
    // The time before and after the lift adds up to 0.9 seconds; a timer still running after the
    // lift would end the step here.
    driver_->advance(0.6);
    EXPECT_EQ(barText(), text("TC_4"));
    // A hold elsewhere does nothing.
    driver_->hold(worldOfBlock(7), 0.8);
    EXPECT_EQ(barText(), text("TC_4"));
    // Trembling within 10 points still holds.
    driver_->touchDown(block);
    driver_->advance(0.2);
    // 6 points each way is a distance of about 8.5, inside the limit of 10.
    driver_->touchMove(block + Vec2(6, -6));
    // The hold is counted from the press: 0.2 + 0.4 = 0.6 seconds. If the small move started the
    // count anew, only 0.4 would have passed and the step would stay.
    driver_->advance(0.4);
    EXPECT_EQ(barText(), text("TC_5"));
    EXPECT_EQ(overlays().size(), 1u);
    // Let go before painting: the painting waits and starts again from block 19.
    driver_->touchUp(block + Vec2(6, -6));
    driver_->advanceFrames(1);
    EXPECT_EQ(barText(), text("TC_5"));
    EXPECT_EQ(scene_->getBlockState(19), 0);
    driver_->touchDown(block);
    slideThrough(block, kPaintPath);
    driver_->touchUp(worldOfBlock(5));
    EXPECT_EQ(barText(), text("TC_6"));
}

TEST_F(CourseTest, OpeningLevelOneAgainRunsTheCourseAgain) {
    open(0);
    playLevelOneUpTo(5);
    // Makes sure there is progress to lose; otherwise the checks after reopening would prove
    // nothing.
    ASSERT_EQ(scene_->getBlockState(0), 2);
    leave();
    open(0);
    EXPECT_EQ(barText(), text("TC_0"));
    // The player's white on block 0 is gone, while the blocks solved in advance, such as 14, are
    // set again.
    EXPECT_EQ(scene_->getBlockState(0), 0);
    EXPECT_EQ(scene_->getBlockState(14), 1);
    EXPECT_EQ(blanks().size(), 14u);
}

// --- level 2 ------------------------------------------------------------------------------------

TEST_F(CourseTest, LevelTwoPointsOutTheControlsWhileTheBoardWaits) {
    // Step 2 is tapped on the mode button once and on the cursor once: the tap reaches the
    // controls below, never the board.
    for (const bool onModeButton : {true, false}) {
        SCOPED_TRACE(onModeButton ? "mode button" : "cursor");
        open(1);
        expectSolvedBut({1, 7, 28, 48, 49, 50, 56, 57, 58});
        EXPECT_FALSE(scene_->getCursor()->isVisible());
        // With the board's listener off, a tap that passes through the overlay can reach the
        // controls but decides no block.
        EXPECT_FALSE(scene_->getBoardListener()->isEnabled());
        EXPECT_FALSE(scene_->isTimeRunning());
        // State and history are compared with their values at opening, not with fixed ones,
        // because the second round does not start from an untouched level.
        const int selected = scene_->getSelected();
        const int before = scene_->getBlockState(selected);
        // The first round's save brings its move back.
        const std::size_t moves = scene_->getHistory().size();

        EXPECT_EQ(barText(), text("TC_11"));
        driver_->tap(cursorWorld());
        EXPECT_EQ(barText(), text("TC_12"));
        ASSERT_NE(finger(), nullptr);
        driver_->advance(0.5);
        EXPECT_TRUE(finger()->hasRunningActions());

        driver_->tap(onModeButton ? modeButton() : cursorWorld());
        EXPECT_EQ(barText(), text("TC_13"));
        // Only the tap on the mode button may switch to area mode; the tap on the cursor leaves
        // single blocks.
        EXPECT_EQ(scene_->getInputMode(), onModeButton ? 1 : 0);
        EXPECT_EQ(scene_->getBlockState(selected), before);
        EXPECT_EQ(scene_->getHistory().size(), moves);

        for (const char* key : {"TC_14", "TC_15", "TC_16", "TC_17"}) {
            driver_->tap(anywhere());
            EXPECT_EQ(barText(), text(key));
        }
        EXPECT_FALSE(scene_->isTimeRunning());
        driver_->tap(anywhere());
        EXPECT_EQ(overlay(), nullptr);
        EXPECT_TRUE(scene_->getCursor()->isVisible());
        EXPECT_TRUE(scene_->getBoardListener()->isEnabled());
        EXPECT_TRUE(scene_->isTimeRunning());
        // One click for each tap that ended a step: 1 + 1 + 4 + 1 = 7, wherever the second step
        // was tapped.
        EXPECT_EQ(std::count(sounds_.begin(), sounds_.end(), "click"), 7);

        // The board reacts again (a single-block tap decides any block).
        if (scene_->getInputMode() == 1) {
            // Back to single blocks, so the tap on the cursor below adds exactly one move.
            driver_->tap(modeButton());
        }
        tapCursor();
        EXPECT_EQ(scene_->getHistory().size(), moves + 1);
        leave();
        // The sounds are collected across both rounds; without this the second round would count
        // the first one's clicks too.
        sounds_.clear();
    }
}

TEST_F(CourseTest, TheBackKeyIsIgnoredWhileAStepIsShown) {
    open(1);
    driver_->pressKey(engine::KeyCode::Back);
    EXPECT_EQ(barText(), text("TC_11"));
    driver_->tap(anywhere());
    driver_->pressKey(engine::KeyCode::Back);  // the animated step
    EXPECT_EQ(barText(), text("TC_12"));
    EXPECT_EQ(pausePopups_, 0);
    // One step has been tapped away and six are left, TC_12 to TC_17.
    for (int i = 0; i < 6; ++i) {
        driver_->tap(anywhere());
    }
    ASSERT_EQ(overlay(), nullptr);
    driver_->pressKey(engine::KeyCode::Back);
    // Shows that the key does work once the course is over, so the zero above is due to the shown
    // step.
    EXPECT_EQ(pausePopups_, 1);
    leave();

    open(0);
    playLevelOneUpTo(2);  // a drag step
    driver_->pressKey(engine::KeyCode::Back);
    EXPECT_EQ(barText(), text("TC_1"));
    // Still the one request from level 2: the drag step swallows the key as well.
    EXPECT_EQ(pausePopups_, 1);
}

// --- levels 3 to 7 ------------------------------------------------------------------------------

TEST_F(CourseTest, LevelsThreeToSixOpenWithOnlyTheListedBlocksLeft) {
    // The level is the index from 0, so 2 stands for level 3. The lists need no order, as
    // expectSolvedBut puts them into a set.
    const struct {
        int level;
        std::vector<int> open;
    } cases[] = {
        {2, {1,   8,   9,   12,  18,  43,  47,  69,  70,  93,  94,  95,  103, 104,
             105, 113, 114, 115, 127, 128, 129, 137, 139, 140, 147, 148, 149}},
        {3, {22, 23, 25, 30, 34, 38, 43,  49,  51,  57,  58,  63,  68,  69,  70,  73,  76,  78,
             80, 87, 82, 90, 93, 94, 108, 111, 114, 116, 120, 121, 128, 132, 135, 139, 142, 148}},
        // 189 names no block of this 150-block board.
        {4,
         {2,  6,   7,   8,   10,  13,  14,  15,  189, 19,  21,  27,  31,  32,  33,  42,  45,  46,
          53, 55,  60,  61,  62,  64,  66,  70,  73,  75,  79,  80,  82,  84,  88,  91,  93,  95,
          96, 102, 104, 110, 111, 113, 115, 116, 120, 121, 125, 130, 131, 132, 133, 137, 142, 147}},
        {5, {0,   1,   2,   4,   5,   7,   8,   9,   11,  13,  14,  16,  18,  21,  25,
             27,  29,  31,  32,  33,  35,  41,  43,  45,  46,  50,  51,  52,  55,  60,
             61,  63,  64,  65,  69,  71,  72,  73,  77,  78,  81,  82,  83,  84,  86,
             90,  91,  92,  95,  100, 101, 103, 105, 110, 111, 112, 114, 115, 119, 120,
             121, 122, 125, 132, 133, 134, 135, 136, 137, 138, 142, 144, 146, 148, 149}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        open(c.level);
        // The lists fit only a board of this size, so a different one ends the test before any
        // block is compared.
        ASSERT_EQ(scene_->getBoardWidth() * scene_->getBoardHeight(), 150);
        expectSolvedBut(c.open);
        EXPECT_EQ(overlay(), nullptr);
        EXPECT_TRUE(scene_->isTimeRunning());
        // Although most of the board may be decided at opening, none of it counts as a move.
        EXPECT_TRUE(scene_->getHistory().empty());
        leave();
    }
}

TEST_F(CourseTest, LevelSevenStartsItsTimeWithoutAnyOverlay) {
    open(kPlainLevel);
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_TRUE(scene_->isTimeRunning());
    // Nothing is solved in advance on a plain level, so the blanks are the whole board.
    EXPECT_EQ(blanks().size(),
              static_cast<std::size_t>(scene_->getBoardWidth() * scene_->getBoardHeight()));
}

// A level the save left solved (the pass was not recorded before the program ended) completes
// as it opens: no course step covers the popup that records the pass.
TEST_F(CourseTest, ALevelItsSaveLeftSolvedOpensIntoTheCompletionNotTheCourse) {
    open(1);
    // This refers to data of the open scene, so the record must be complete before leave().
    const auto& solution = scene_->getSolution();
    const std::string header = "1|12.000000|0|0";
    engine::VariantVector record;
    // One move for each block, giving it its solved state: a white block 3 becomes "3,0,2|". Each
    // move is encrypted on its own, as a separate entry of the record.
    for (std::size_t block = 0; block < solution.size(); ++block) {
        const std::string move =
            std::to_string(block) + ",0," +
            std::to_string(vantorelle::puzzle::solutionState(solution[block])) + "|";
        record.emplace_back(vantorelle::CommonUtils::encrypt(move.c_str()));
    }
    leave();
    // Written after leave(), so that nothing the open scene saves can take the place of this
    // record. If saving fails, the test stops here, since the next opening would show nothing.
    ASSERT_TRUE(vantorelle::LevelInfo::saveLevelInfo(1, header, engine::Variant(record)));

    open(1);
    EXPECT_TRUE(scene_->isCompleted());
    EXPECT_EQ(overlay(), nullptr);
    // The level is complete as it opens, so its time must not start.
    EXPECT_FALSE(scene_->isTimeRunning());
    driver_->advance(2);
    EXPECT_EQ(completePopups_, 1);
    // Checked again after the popup was asked for, in case a course step appears late.
    EXPECT_EQ(overlay(), nullptr);
}

}  // namespace
}  // namespace play_test
