// The two clue aids of the settings, on the real play scene: finished clues dimmed, and the
// over-count and error colours given a shape of their own. Both are off unless stored on.

#include <gtest/gtest.h>

#include "engine/drawing/LabelAtlas.h"
#include "game/common/CommonUtils.h"
#include "tests/game/play/PlayFixture.h"

namespace play_test {
namespace {

using vantorelle::CommonUtils;

class ClueAidsTest : public PlayTest {
protected:
    // A clue whose square lies wholly on the board and holds fewer than nine blacks.
    int someClue() const {
        for (const auto& block : scene_->getBlocks()) {
            const auto& square = scene_->getNeighbours()[static_cast<std::size_t>(block.index)];
            if (block.label && square.size() == 9 && blacksOfSolution(block.index) < 9) {
                return block.index;
            }
        }
        ADD_FAILURE() << "no clue with a full square";
        return 0;
    }
    int blacksOfSolution(int clue) const {
        int blacks = 0;
        for (int block : scene_->getNeighbours()[static_cast<std::size_t>(clue)]) {
            blacks += scene_->getSolution()[static_cast<std::size_t>(block)] ? 1 : 0;
        }
        return blacks;
    }
    // Decides the clue's square as the solution says, one block at a time.
    void solveSquare(int clue) {
        for (int block : scene_->getNeighbours()[static_cast<std::size_t>(clue)]) {
            scene_->blockChange(
                {block}, scene_->getSolution()[static_cast<std::size_t>(block)] ? 1 : 2, true);
        }
    }
    std::uint8_t digitOpacity(int clue) const {
        return scene_->getBlocks()[static_cast<std::size_t>(clue)].label->getOpacity();
    }
    static bool shown(const engine::Node* mark) { return mark && mark->isVisible(); }
};

TEST_F(ClueAidsTest, OffByDefaultAFinishedClueLooksAsAnyOther) {
    open(kPlainLevel);
    const int clue = someClue();
    solveSquare(clue);
    EXPECT_EQ(digitOpacity(clue), 255);
    std::vector<int> all(scene_->getNeighbours()[static_cast<std::size_t>(clue)]);
    scene_->blockChange(all, 1, true);  // over its count
    EXPECT_FALSE(shown(scene_->getOverCountMark(clue)));
}

TEST_F(ClueAidsTest, AFinishedClueIsDimmedUntilItsSquareChangesAgain) {
    CommonUtils::setFinishedCluesDimmed(true);
    open(kPlainLevel);
    const int clue = someClue();
    const auto& square = scene_->getNeighbours()[static_cast<std::size_t>(clue)];
    // All but the last block decided: not finished yet.
    for (std::size_t i = 0; i + 1 < square.size(); ++i) {
        const int block = square[i];
        scene_->blockChange({block}, scene_->getSolution()[static_cast<std::size_t>(block)] ? 1 : 2,
                            true);
    }
    EXPECT_EQ(digitOpacity(clue), 255);
    solveSquare(clue);
    EXPECT_EQ(digitOpacity(clue), GameScene::kFinishedClueOpacity);
    // Undo opens the square again; a wrong count is not finished either.
    scene_->undoBtnTouchUpInside(nullptr, engine::Control::EventType::TouchUpInside);
    EXPECT_EQ(digitOpacity(clue), 255);
    std::vector<int> all(square);
    scene_->blockChange(all, 2, true);
    EXPECT_EQ(digitOpacity(clue),
              blacksOfSolution(clue) == 0 ? GameScene::kFinishedClueOpacity : 255);
}

TEST_F(ClueAidsTest, OverCountAndCheckErrorsGetShapesOfTheirOwn) {
    CommonUtils::setMarksByShape(true);
    open(kPlainLevel);
    const int clue = someClue();
    std::vector<int> all(scene_->getNeighbours()[static_cast<std::size_t>(clue)]);
    scene_->blockChange(all, 1, true);
    EXPECT_TRUE(shown(scene_->getOverCountMark(clue)));
    EXPECT_FALSE(shown(scene_->getErrorMark(clue)));

    // The check finds the wrong blacks: a ring, not an underline.
    scene_->errorCheck();
    EXPECT_EQ(scene_->getBlocks()[static_cast<std::size_t>(clue)].label->getColor(),
              GameScene::kErrorColour);
    EXPECT_TRUE(shown(scene_->getErrorMark(clue)));
    EXPECT_FALSE(shown(scene_->getOverCountMark(clue)));

    // Decided right, the clue is plain again, without shapes.
    solveSquare(clue);
    EXPECT_FALSE(shown(scene_->getErrorMark(clue)));
    EXPECT_FALSE(shown(scene_->getOverCountMark(clue)));
}

}  // namespace
}  // namespace play_test
