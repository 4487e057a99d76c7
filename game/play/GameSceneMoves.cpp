// Every change of the board: blockChange, the undo history and the completion sequence.

#include <algorithm>

#include "engine/actions/Actions.h"
#include "engine/drawing/LabelAtlas.h"
#include "engine/drawing/Scale9Sprite.h"
#include "engine/drawing/Sprite.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/ScrollView.h"
#include "game/common/CommonUtils.h"
#include "game/play/GameScene.h"
#include "game/play/PlaySound.h"
#include "game/puzzle/Rules.h"
#include "game/ui/PopupLayer.h"

namespace vantorelle {
namespace {

using engine::Color3B;

// Applies block states to the board and keeps the state list, the sprites and the clue colours in
// step. Recorded moves, undo, redo and the replay of a save all pass through blockChange, which
// tests for a solved board at its end. history_ holds the moves and historyPosition_ counts those
// in effect, so entries from that index on are the undone ones. The first solved board starts the
// completion sequence, which saves, locks the view, animates the zoom and opens the popup.
constexpr Color3B kWhiteFill{188, 188, 188};
constexpr Color3B kOverCount = GameScene::kOverCountColour;

// A block marked white is drawn grey (188), so it stands apart from a blank one, which gets full
// white.
Color3B fillColour(int state) {
    if (state == puzzle::kBlack) {
        return Color3B::black();
    }
    return state == puzzle::kWhite ? kWhiteFill : Color3B::white();
}

const char* moveSound(int state) {
    if (state == puzzle::kBlank) {
        return "blank";
    }
    return state == puzzle::kBlack ? "black" : "white";
}

}  // namespace

int GameScene::getBlockState(int block) const {
    return isOnBoard(block) ? states_[static_cast<std::size_t>(block)] : -1;
}

// Does no range check, so the caller must test isOnBoard first. The sprite's tag mirrors the entry
// in states_.
void GameScene::setBlockState(int block, int state) {
    states_[static_cast<std::size_t>(block)] = state;
    Block& b = blocks_[static_cast<std::size_t>(block)];
    b.sprite->setTag(state);
    b.sprite->setColor(fillColour(state));
}

void GameScene::recolourClue(int block) {
    const Block& b = blocks_[static_cast<std::size_t>(block)];
    if (!b.label) {
        return;
    }
    const auto& square = neighbours_[static_cast<std::size_t>(block)];
    if (puzzle::isOverCount(states_, square, clues_[static_cast<std::size_t>(block)])) {
        b.label->setColor(kOverCount);
    } else {
        // The digit must contrast with the fill beneath it: white on black, black on grey or
        // blank.
        b.label->setColor(states_[static_cast<std::size_t>(block)] == puzzle::kBlack
                              ? Color3B::white()
                              : Color3B::black());
    }
    showClueAids(block);
}

// With record off, only the board changes: no sound, history entry or save, which is what lets
// undo, redo and restore replay through here. Indices off the board are skipped.
void GameScene::blockChange(std::vector<int> blocks, int state, bool record) {
    Move move;
    for (const int block : blocks) {
        if (!isOnBoard(block)) {
            continue;
        }
        if (record) {
            // The old state has to be read before setBlockState overwrites it, or undo would have
            // nothing to return to.
            move.push_back({block, states_[static_cast<std::size_t>(block)], state});
        }
        setBlockState(block, state);
        // The clue of the block itself first, then every clue whose square holds it (the
        // block's own entry recounts its clue with the over-count rule).
        if (engine::LabelAtlas* label = blocks_[static_cast<std::size_t>(block)].label) {
            label->setColor(state == puzzle::kBlack ? Color3B::white() : Color3B::black());
        }
        for (const int neighbour : neighbours_[static_cast<std::size_t>(block)]) {
            recolourClue(neighbour);
        }
    }
    if (record) {
        play::playEffect(moveSound(state));
        // A new move discards the undone ones. With 5 moves and position 3, the resize drops the
        // last two, and the push leaves size and position both at 4.
        history_.resize(static_cast<std::size_t>(historyPosition_));
        history_.push_back(std::move(move));
        ++historyPosition_;
        updateUndoRedoButtons();
        scheduleSave(kMoveSaveDelay);
    }
    // Once solved, replayed moves (undo and redo stay usable) do not start it again.
    if (!completed_ && isSolvedNow()) {
        runCompletionSequence();
    }
}

void GameScene::updateUndoRedoButtons() {
    undoButton_->setEnabled(historyPosition_ > 0);
    redoButton_->setEnabled(historyPosition_ < static_cast<int>(history_.size()));
}

bool GameScene::isSolvedNow() const {
    // An empty board, as when no level was loaded, does not count as solved.
    return !states_.empty() && puzzle::isSolved(states_, solution_);
}

void GameScene::undoBtnTouchUpInside(engine::Ref*, engine::Control::EventType) {
    CommonUtils::playClickSound();
    if (historyPosition_ <= 0) {
        return;
    }
    // Stepping back first makes the position the index of the move to revert: from 3 it becomes 2,
    // the third move.
    --historyPosition_;
    updateUndoRedoButtons();
    // A copy: the replay must not depend on the history staying as it is.
    const Move move = history_[static_cast<std::size_t>(historyPosition_)];
    for (const Record& record : move) {
        blockChange({record.index}, record.before, false);
    }
}

void GameScene::doBtnTouchUpInside(engine::Ref*, engine::Control::EventType) {
    CommonUtils::playClickSound();
    if (historyPosition_ >= static_cast<int>(history_.size())) {
        return;
    }
    ++historyPosition_;
    updateUndoRedoButtons();
    // The position has already moved on, so the move to reapply lies one below it.
    const Move move = history_[static_cast<std::size_t>(historyPosition_ - 1)];
    for (const Record& record : move) {
        blockChange({record.index}, record.after, false);
    }
}

void GameScene::runCompletionSequence() {
    unscheduleUpdate();
    // The solved board is kept until the popup has recorded the pass, which then removes it;
    // a crash in between finds the level solved on the next start, not lost.
    save();
    // Must follow save(), which writes nothing once this flag is set.
    completed_ = true;

    for (const Block& block : blocks_) {
        if (block.label) {
            block.label->setVisible(false);
        }
    }
    unschedule(kHoldKey);
    cursor_->setVisible(false);
    scrollView_->setTouchEnabled(false);

    const engine::Size& containerSize = container_->getContentSize();
    // The largest scale at which the whole board fits with 4 points to spare, capped at 1 so a
    // small board is not enlarged. A 1000-wide container in a 640-wide scene gives 0.636, if the
    // height allows as much.
    float fit = std::min((getContentSize().width - 4) / containerSize.width,
                         (scrollView_->getViewSize().height - 4) / containerSize.height);
    if (fit >= 1) {
        fit = 1;
    }
    scrollView_->setMinZoomScale(fit * 0.5f);

    engine::ScrollView* view = scrollView_;
    auto zoomTo = [view](float scale, float duration) {
        return engine::CallFunc::create(
            [view, scale, duration] { view->setZoomScaleInDuration(scale, duration); });
    };
    // Each delay lasts as long as the zoom started before it, so the steps do not overlap. A fit
    // of 0.6 runs through 0.3, 0.4, 0.3 and 0.6, and the popup opens after 1.25 seconds.
    runAction(
        engine::Sequence::create(zoomTo(fit * 0.5f, 0.5f), engine::DelayTime::create(0.5f),
                                 zoomTo(fit * 2 / 3, 1.0f / 3), engine::DelayTime::create(1.0f / 3),
                                 zoomTo(fit * 0.5f, 0.25f), engine::DelayTime::create(0.25f),
                                 zoomTo(fit, 1.0f / 6), engine::DelayTime::create(1.0f / 6),
                                 engine::CallFunc::create([this] { openLevelCompletePopup(); })));
    play::playEffect("result");
}

}  // namespace vantorelle
