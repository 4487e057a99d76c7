// The cursor's touches: a tap decides blocks, a drag moves the cursor, holding it still for a
// second starts painting; the mode button switches between one block and a clue's square.
// Touches that begin off the cursor go to the scroll view.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/director/Director.h"
#include "engine/drawing/Scale9Sprite.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouch.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Layer.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/ScrollView.h"
#include "game/common/CommonUtils.h"
#include "game/play/GameScene.h"
#include "game/play/PlayArt.h"
#include "game/puzzle/AreaFill.h"

namespace vantorelle {
namespace {

// Turns finger touches on the cursor into board changes and cursor moves. A touch accepted by
// onBoardTouchBegan ends as a tap, a drag or a hold, told apart by moved_ and paintState_, which
// each accepted touch resets. The changes themselves go through blockChange as recorded moves.
// selected_ names the block that taps and holds act on, and it moves on only when a drag ends. The
// input mode has no field of its own: it lives in the cursor's tag.
constexpr float kHoldDelay = 1.0f;
constexpr float kMoveThreshold = 10;
constexpr float kCursorMargin = 60;

// A coordinate exactly on a grid line belongs to the lower cell: at one block size the result is
// 0, just past it 1. Zero and negative coordinates would give -1 or less, so they are raised to 0.
int cellBelow(float coordinate) {
    const int cell = static_cast<int>(std::ceil(coordinate / GameScene::kBlockSize)) - 1;
    return cell > 0 ? cell : 0;
}

}  // namespace

// Blocks are numbered from the top row down while y grows upwards, so the row is flipped. On a
// board 5 wide and 4 high, column 2 of the bottom row is (4 - 1 - 0) * 5 + 2 = 17.
int GameScene::blockAt(const engine::Vec2& boardPoint) const {
    const int rowFromBottom = cellBelow(boardPoint.y);
    const int column = cellBelow(boardPoint.x);
    // Past the right or top edge the formula would name a block of another row.
    if (column >= width_ || rowFromBottom >= height_) {
        return -1;
    }
    return (height_ - 1 - rowFromBottom) * width_ + column;
}

// The inverse of blockAt, giving the block's centre: block 17 of that 5 by 4 board is row 3,
// column 2, half a block above the bottom edge.
engine::Vec2 GameScene::blockPosition(int block) const {
    const int row = block / width_;
    const int col = block % width_;
    return {col * kBlockSize + kBlockSize / 2, (height_ - 1 - row) * kBlockSize + kBlockSize / 2};
}

int GameScene::getInputMode() const {
    return cursor_ ? cursor_->getTag() : 0;
}

engine::Vec2 GameScene::clampToBoard(const engine::Vec2& point) const {
    const engine::Size& size = board_->getContentSize();
    // std::clamp needs an upper bound no smaller than the lower one, so a board narrower than two
    // margins pins the point to the margin instead.
    return {
        std::clamp(point.x, kCursorMargin, std::max(kCursorMargin, size.width - kCursorMargin)),
        std::clamp(point.y, kCursorMargin, std::max(kCursorMargin, size.height - kCursorMargin))};
}

void GameScene::listenOnCursor() {
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](engine::Touch* t, engine::Event* e) {
        return onBoardTouchBegan(t, e);
    };
    listener->onTouchMoved = [this](engine::Touch* t, engine::Event* e) {
        onBoardTouchMoved(t, e);
    };
    listener->onTouchEnded = [this](engine::Touch* t, engine::Event* e) {
        onBoardTouchEnded(t, e);
    };
    listener->onTouchCancelled = [this](engine::Touch* t, engine::Event* e) {
        onBoardTouchCancelled(t, e);
    };
    engine::Director::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(
        listener, cursor_);
    boardListener_ = listener;
}

bool GameScene::onBoardTouchBegan(engine::Touch* touch, engine::Event*) {
    if (completed_) {
        return false;
    }
    const engine::Vec2 local = cursor_->convertToNodeSpace(touch->getLocation());
    const engine::Size& size = cursor_->getContentSize();
    if (!engine::Rect(0, 0, size.width, size.height).containsPoint(local)) {
        return false;
    }
    lastTouch_ = touch->getLocation();
    moved_ = false;
    paintState_ = kNoPaint;
    // Drops a timer left by an earlier touch before a new one may start. In the clue mode no hold
    // is armed, so a long press there still ends as a tap.
    unschedule(kHoldKey);
    if (getInputMode() == 0) {
        scheduleOnce([this](float) { onHold(); }, kHoldDelay, kHoldKey);
    }
    return true;
}

void GameScene::onHold() {
    if (!isOnBoard(selected_)) {
        return;
    }
    const int state = states_[static_cast<std::size_t>(selected_)];
    // The state chosen here stays in paintState_: later moves paint with it, and the end of the
    // touch no longer counts as a tap.
    paintState_ = state < puzzle::kWhite ? state + 1 : puzzle::kBlank;
    blockChange({selected_}, paintState_, true);
}

bool GameScene::holdNow() {
    if (!isScheduled(kHoldKey)) {
        return false;
    }
    // Unscheduled first, or the timer would run onHold a second time and step the block once more.
    unschedule(kHoldKey);
    onHold();
    return true;
}

void GameScene::cancelBoardTouch() {
    unschedule(kHoldKey);
    // The finger may still be down; this mark makes its remaining moves and its release do nothing
    // until the next touch begins.
    paintState_ = kTouchSpent;
}

void GameScene::onBoardTouchMoved(engine::Touch* touch, engine::Event*) {
    const engine::Vec2 location = touch->getLocation();
    if (completed_ || paintState_ == kTouchSpent || touch->getDelta() == engine::Vec2()) {
        return;
    }
    // The distance is measured from the last accepted position, so slow drags add up: steps of 4
    // are ignored at 4 and 8 and count at 12.
    if (std::abs(location.x - lastTouch_.x) <= kMoveThreshold &&
        std::abs(location.y - lastTouch_.y) <= kMoveThreshold) {
        return;
    }
    lastTouch_ = location;
    moved_ = true;
    unschedule(kHoldKey);
    const engine::Vec2 point = clampToBoard(board_->convertToNodeSpace(location));
    cursor_->setPosition(point);
    // Without a state picked up by a hold, the drag only carries the cursor.
    if (paintState_ < 0) {
        return;
    }
    const int block = blockAt(point);
    // onHold has already changed the selected block, so passing over it again does nothing.
    if (!isOnBoard(block) || block == selected_) {
        return;
    }
    const int state = states_[static_cast<std::size_t>(block)];
    // A black drag never covers a block the player marked white.
    if (state != paintState_ && !(paintState_ == puzzle::kBlack && state == puzzle::kWhite)) {
        blockChange({block}, paintState_, true);
    }
}

void GameScene::onBoardTouchCancelled(engine::Touch*, engine::Event*) {
    unschedule(kHoldKey);
}

void GameScene::onBoardTouchEnded(engine::Touch*, engine::Event*) {
    unschedule(kHoldKey);
    if (paintState_ == kTouchSpent) {
        return;
    }
    if (moved_) {
        const int block = blockAt(cursor_->getPosition());
        if (isOnBoard(block)) {
            selected_ = block;
            cursor_->setPosition(blockPosition(block));
        }
        return;
    }
    if (!completed_ && paintState_ == kNoPaint && isOnBoard(selected_)) {
        tapSelected();
    }
}

void GameScene::tapSelected() {
    const auto index = static_cast<std::size_t>(selected_);
    if (getInputMode() == 0) {
        const int state = states_[index];
        blockChange({selected_}, state <= puzzle::kBlack ? state + 1 : puzzle::kBlank, true);
        return;
    }
    if (!blocks_[index].label) {
        return;
    }
    // Even an empty fill is a move of its own, with its sound.
    const puzzle::AreaFill fill = puzzle::areaFill(states_, neighbours_[index], clues_[index]);
    blockChange(fill.blanks, fill.state, true);
}

void GameScene::switchBtnTouchUpInside(engine::Ref*, engine::Control::EventType) {
    CommonUtils::playClickSound();
    const bool toArea = getInputMode() == 0;
    const char* image = toArea ? "game-mode2.png" : "game-mode1.png";
    if (cursor_) {
        cursor_->setTag(toArea ? 1 : 0);
        layoutCursor(scrollView_ ? scrollView_->getZoomScale() : 1);
    }
    if (engine::Scale9Sprite* background = play::nineSlice(image, engine::Rect(), false)) {
        modeButton_->setBackgroundForState(background, engine::Control::State::Normal);
    }
}

}  // namespace vantorelle
