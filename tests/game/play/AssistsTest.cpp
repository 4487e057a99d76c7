/*
 * Plays the check and hint aids on the real play scene and reads back what a player would notice:
 * toast text, played sounds, clue colours and block states. The aids are reached in two ways: by
 * tapping their buttons, which here end in a refusal toast, or by handing the scene a video result
 * through onCompleted, which can grant the aid. The fixture supplies the scene, the driver that
 * moves time on, and the list of sounds. Block states are 0 for blank, 1 for black and 2 for
 * white.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/drawing/Label.h"
#include "engine/drawing/LabelAtlas.h"
#include "engine/ui/ControlButton.h"
#include "game/common/LocalLanguage.h"
#include "tests/game/play/PlayFixture.h"

namespace play_test {
namespace {

using engine::Color3B;

constexpr Color3B kRed{255, 0, 0};

class AssistsTest : public PlayTest {
protected:
    // The text of the toast on screen, or "" when none is shown.
    std::string toastText() const {
        // The toast is looked up by node name and its text sits in a child label. A sprite without
        // a label child also gives "", so a test that expects "" cannot tell that apart from no
        // toast.
        engine::Node* sprite = driver_->find("MyTipsMsgSprite");
        if (!sprite) {
            return "";
        }
        for (engine::Node* child : sprite->getChildren()) {
            if (auto* label = dynamic_cast<engine::Label*>(child)) {
                return label->getString();
            }
        }
        return "";
    }
    static std::string text(const char* key) {
        return vantorelle::LocalLanguage::getInstance()->localizedString(key);
    }
    void press(const char* buttonName) { driver_->tap(std::string(buttonName)); }
    // Gives the lowest index of the wanted colour, or -1 if the solution has none. The callers use
    // the result unchecked, so the level they open must hold both colours.
    int firstBlock(bool black) const {
        const auto& solution = scene_->getSolution();
        for (std::size_t i = 0; i < solution.size(); ++i) {
            if (solution[i] == black) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
};

TEST_F(AssistsTest, WithoutAVideoCheckAndHintSayNoVideo) {
    open(kPlainLevel);
    press(GameScene::kCheckButtonName);
    EXPECT_EQ(toastText(), text("NoVideo"));
    // The first toast has to be gone before the hint is pressed. Both buttons give the same text,
    // so a toast left over from the check would satisfy the next expectation by itself.
    driver_->advance(3.1);
    EXPECT_EQ(toastText(), "");
    press(GameScene::kHintButtonName);
    EXPECT_EQ(toastText(), text("NoVideo"));
    EXPECT_EQ(scene_->getChecksUsed() + scene_->getHintsUsed(), 0);
}

TEST_F(AssistsTest, HintWithoutASelectionSaysUnSelect) {
    open(5000);  // no board: nothing is selected
    press(GameScene::kHintButtonName);
    EXPECT_EQ(toastText(), text("UnSelect"));
}

TEST_F(AssistsTest, CheckTurnsRedTheCluesAroundAWrongDecisionOnly) {
    open(kPlainLevel);
    // A block that must be white, made black, next to at least one clue.
    int wrong = -1;
    // Takes the first block that is white in the solution and has a clue in its square. Without
    // such a clue nothing could turn red and the test would show nothing.
    for (const auto& block : scene_->getBlocks()) {
        if (scene_->getSolution()[block.index]) {
            continue;
        }
        for (int n : scene_->getNeighbours()[block.index]) {
            if (scene_->getBlocks()[n].label) {
                wrong = block.index;
            }
        }
        if (wrong >= 0) {
            break;
        }
    }
    ASSERT_GE(wrong, 0);
    scene_->blockChange({wrong}, 1, false);
    scene_->onCompleted(0, GameScene::kVideoCheck);
    EXPECT_EQ(scene_->getChecksUsed(), 1);
    EXPECT_EQ(sounds_.back(), "check");
    // A check that finds errors marks them and stays silent; the AllRight toast belongs to a board
    // without errors.
    EXPECT_EQ(toastText(), "");
    int red = 0;
    for (const auto& block : scene_->getBlocks()) {
        if (!block.label) {
            continue;
        }
        const auto& square = scene_->getNeighbours()[block.index];
        // A block's own index is part of its neighbour list, so a clue standing on the wrong block
        // counts as holding it too.
        const bool holdsWrong = std::find(square.begin(), square.end(), wrong) != square.end();
        EXPECT_EQ(block.label->getColor() == kRed, holdsWrong) << block.index;
        red += holdsWrong ? 1 : 0;
    }
    // Guards the loop above, which would also pass if no clue were expected to be red.
    EXPECT_GT(red, 0);
    // A later change in the square recolours the clue.
    scene_->blockChange({wrong}, 0, false);
    for (const auto& block : scene_->getBlocks()) {
        if (block.label) {
            EXPECT_NE(block.label->getColor(), kRed);
        }
    }
}

TEST_F(AssistsTest, CheckOnABoardWithoutWrongDecisionsSaysAllRight) {
    open(kPlainLevel);
    // One correct black and the rest blank: undecided blocks do not count as wrong decisions.
    scene_->blockChange({firstBlock(true)}, 1, false);
    scene_->onCompleted(0, GameScene::kVideoCheck);
    EXPECT_EQ(toastText(), text("AllRight"));
    EXPECT_EQ(sounds_.back(), "check");
}

TEST_F(AssistsTest, HintDecidesTheSelectedBlockAsAnUndoableMove) {
    open(kPlainLevel);
    const int block = firstBlock(false);
    select(block);
    // The hint is counted and heard at once, but the block is decided after a delay. It is still 0
    // here and becomes 2 within the next 0.25 seconds, because firstBlock(false) picked a block
    // that is white in the solution.
    scene_->onCompleted(0, GameScene::kVideoHint);
    EXPECT_EQ(scene_->getHintsUsed(), 1);
    EXPECT_EQ(sounds_, (std::vector<std::string>{"hint"}));
    EXPECT_EQ(scene_->getBlockState(block), 0);  // after the flash
    driver_->advance(0.25);
    EXPECT_EQ(scene_->getBlockState(block), 2);
    EXPECT_EQ(sounds_, (std::vector<std::string>{"hint", "white"}));
    // The hint adds exactly one move, so a single undo takes the block back to blank.
    ASSERT_EQ(scene_->getHistory().size(), 1u);
    scene_->getUndoButton()->sendActions(engine::Control::EventType::TouchUpInside);
    EXPECT_EQ(scene_->getBlockState(block), 0);
}

TEST_F(AssistsTest, AHintThatCompletesTheLevelStartsTheCompletion) {
    open(kPlainLevel);
    const auto& solution = scene_->getSolution();
    // The hint works on the selected block, so that one is left blank and all others are decided.
    // This relies on blockChange not moving the selection.
    const int last = scene_->getSelected();
    for (int i = 0; i < static_cast<int>(solution.size()); ++i) {
        if (i != last) {
            scene_->blockChange({i}, solution[i] ? 1 : 2, false);
        }
    }
    ASSERT_FALSE(scene_->isCompleted());
    scene_->hint();
    // The level is finished by the hint's delayed decision, not by the call to hint itself, hence
    // the wait before looking.
    driver_->advance(0.25);
    EXPECT_TRUE(scene_->isCompleted());
    EXPECT_EQ(sounds_.back(), "result");
}

TEST_F(AssistsTest, VideoResultsGrantOnlyWhatIsDue) {
    struct Case {
        int result;
        int type;
        int checks;
        int hints;
        const char* toastKey;  // null: no toast
    };
    // A result of 3 shows FreeTips and grants nothing, whichever of the two types comes with it.
    // The last row is a granted check on a blank board: it is counted once and finds nothing
    // wrong.
    const Case kCases[] = {
        {0, 5, 0, 0, nullptr},     // not ours
        {1, 2, 0, 0, nullptr},     // not watched
        {3, 1, 0, 0, "FreeTips"},  // no reward due
        {3, 2, 0, 0, "FreeTips"}, {0, 2, 1, 0, "AllRight"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.result << " / " << c.type);
        // Each case opens the level anew, since the expected counts are totals and not
        // differences: the last row needs its one check to start from 0.
        open(kPlainLevel);
        sounds_.clear();
        scene_->onCompleted(c.result, c.type);
        EXPECT_EQ(scene_->getChecksUsed(), c.checks);
        EXPECT_EQ(scene_->getHintsUsed(), c.hints);
        EXPECT_EQ(toastText(), c.toastKey ? text(c.toastKey) : "");
        EXPECT_TRUE(scene_->getHistory().empty());
    }
}

}  // namespace
}  // namespace play_test
