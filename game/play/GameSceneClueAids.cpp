/*
 * Keeps the optional aids of a clue in step with its colour: finished clues are dimmed, and an
 * underline or a ring repeats the over-count or error colour as a shape. showClueAids takes its
 * cue from the colour already on the label, so callers recolour first. Marks are created on first
 * need and then only shown or hidden, while layoutClueMarks refits the existing ones to a new
 * zoom.
 */
#include <cstddef>

#include "engine/drawing/LabelAtlas.h"
#include "engine/drawing/Scale9Sprite.h"
#include "engine/drawing/Sprite.h"
#include "engine/nodes/Layer.h"
#include "engine/ui/ScrollView.h"
#include "game/common/CommonUtils.h"
#include "game/play/GameScene.h"
#include "game/play/PlayArt.h"
#include "game/puzzle/Rules.h"

namespace vantorelle {

namespace {

using engine::Size;
using engine::Vec2;

// Board units: the underline sits below the digits (60 high, centred), the ring inside the
// block; both keep a constant width on screen, as the cursor does.
constexpr float kUnderlineWidth = 70;
constexpr float kUnderlineDrop = 44;
constexpr float kUnderlineThickness = 3;
constexpr float kRingSide = 104;
const engine::Rect kRingInsets(5, 5, 1, 1);

// One clue's marks at `zoom`, on a screen of `pixelRatio` pixels a point.
void layoutClueMark(engine::Sprite* overCount, engine::Scale9Sprite* error, float zoom,
                    float pixelRatio) {
    // Undoes the board's zoom, so `zoom` must not be 0. At zoom 0.5 it is 2, and what is scaled by
    // it keeps its size on screen.
    const float d = 1 / zoom;
    if (overCount) {
        const Size& image = overCount->getContentSize();
        // The length is fixed in board units and shrinks with the board; only the thickness is
        // held constant on screen. An image without width falls back to 1 instead of dividing by
        // zero.
        overCount->setScaleX(image.width > 0 ? kUnderlineWidth / image.width : 1);
        overCount->setScaleY(kUnderlineThickness * pixelRatio * d);
    }
    if (error) {
        error->setScale(d);
        // The two steps cancel out for the side but not for the border: at zoom 0.5 the ring is
        // laid out 52 wide and scaled by 2, which covers 104 board units.
        error->setPreferredSize(Size(kRingSide * zoom, kRingSide * zoom));
    }
}

}  // namespace

void GameScene::readClueAids() {
    dimFinishedClues_ = CommonUtils::getFinishedCluesDimmed();
    marksByShape_ = CommonUtils::getMarksByShape();
}

engine::Node* GameScene::getOverCountMark(int block) const {
    // The list stays empty until showClueAids first sizes it, so being on the board is not enough
    // to index it.
    return isOnBoard(block) && static_cast<std::size_t>(block) < clueMarks_.size()
               ? clueMarks_[static_cast<std::size_t>(block)].overCount
               : nullptr;
}

engine::Node* GameScene::getErrorMark(int block) const {
    return isOnBoard(block) && static_cast<std::size_t>(block) < clueMarks_.size()
               ? clueMarks_[static_cast<std::size_t>(block)].error
               : nullptr;
}

void GameScene::showClueAids(int block) {
    // Unlike the getters, this does not check the index: the block must be on the board.
    const auto index = static_cast<std::size_t>(block);
    engine::LabelAtlas* label = blocks_[index].label;
    if (!label) {
        return;
    }
    const engine::Color3B& colour = label->getColor();
    const bool error = colour == kErrorColour;
    if (dimFinishedClues_) {
        // A red clue still asks for attention, finished or not.
        const bool finished =
            !error && puzzle::isFinished(states_, neighbours_[index], clues_[index]);
        // Written in both cases, so a clue that is no longer finished returns to full opacity.
        label->setOpacity(finished ? kFinishedClueOpacity : 255);
    }
    if (!marksByShape_) {
        return;
    }
    const bool over = colour == kOverCountColour;
    if (clueMarks_.size() != blocks_.size()) {
        clueMarks_.resize(blocks_.size());
    }
    // Taken after the resize, which may move the entries.
    ClueMarks& marks = clueMarks_[index];
    // A clue that was never over its count or wrong gets no nodes at all.
    if (!marks.overCount && !marks.error && !over && !error) {
        return;
    }
    // Both marks are made together, so the underline alone tells whether that has happened. The
    // ring may be missing and is tested separately.
    if (!marks.overCount) {
        const Vec2 at = blockPosition(block);
        marks.overCount = play::frameSprite("game-base-line.png");
        marks.overCount->setName(kOverCountMarkName);
        marks.overCount->setColor(kOverCountColour);
        marks.overCount->setPosition(at - Vec2(0, kUnderlineDrop));
        board_->addChild(marks.overCount);
        marks.error = play::nineSlice("game-base-select.png", kRingInsets, true);
        if (marks.error) {
            marks.error->setName(kErrorMarkName);
            marks.error->setColor(kErrorColour);
            marks.error->setPosition(at);
            board_->addChild(marks.error);
        }
        // Only the new marks: the others keep their layout until the zoom changes.
        layoutClueMark(marks.overCount, marks.error, scrollView_ ? scrollView_->getZoomScale() : 1,
                       pixelRatio());
    }
    // The label has one colour, so at most one of the two shapes is visible.
    marks.overCount->setVisible(over);
    if (marks.error) {
        marks.error->setVisible(error);
    }
}

void GameScene::layoutClueMarks(float zoom) {
    const float k = pixelRatio();
    for (const ClueMarks& marks : clueMarks_) {
        layoutClueMark(marks.overCount, marks.error, zoom, k);
    }
}

}  // namespace vantorelle
