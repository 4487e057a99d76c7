// Help for a stuck player: the error check and the hint, each granted by a rewarded video, and
// seek-help, which shares the level through the host app.

#include <limits>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/drawing/LabelAtlas.h"
#include "engine/drawing/Sprite.h"
#include "engine/nodes/Layer.h"
#include "engine/ui/ControlButton.h"
#include "game/bridge/VideoAds.h"
#include "game/common/CommonUtils.h"
#include "game/common/LocalLanguage.h"
#include "game/common/LocalizedText.h"
#include "game/play/GameScene.h"
#include "game/play/PlayArt.h"
#include "game/play/PlaySound.h"
#include "game/puzzle/Rules.h"

namespace vantorelle {
namespace {

constexpr float kVideoMessageSeconds = 3;
constexpr float kResultMessageSeconds = 1.5f;
constexpr float kHintDuration = 5.0f / 24;
constexpr int kHintZOrder = 999;

// A restored counter may already stand at the top of its range.
int countedOnce(int count) {
    // One more at the maximum would overflow a signed int, which is undefined, so the count stays
    // there.
    return count < std::numeric_limits<int>::max() ? count + 1 : count;
}

void showLocalized(const char* key, float seconds) {
    CommonUtils::showMsg(LocalLanguage::getInstance()->localizedString(key), seconds);
}

}  // namespace

// Grants nothing by itself: the check runs from onCompleted once the video reports result 0.
void GameScene::checkBtnTouchUpInside(engine::Ref*, engine::Control::EventType) {
    CommonUtils::playClickSound();
    if (VideoAds::isReady()) {
        VideoAds::show(kVideoCheck);
        return;
    }
    showLocalized("NoVideo", kVideoMessageSeconds);
    onReady();
}

void GameScene::hintBtnTouchUpInside(engine::Ref*, engine::Control::EventType) {
    CommonUtils::playClickSound();
    // Tested before the video is shown, because onCompleted counts the hint before hint() finds
    // that there is no block to decide.
    if (selected_ < 0) {
        showLocalized("UnSelect", kResultMessageSeconds);
    } else if (VideoAds::isReady()) {
        VideoAds::show(kVideoHint);
    } else {
        showLocalized("NoVideo", kVideoMessageSeconds);
        onReady();
    }
}

// Result 0 grants the assist that `type` names, 3 only shows a message, and any other value grants
// nothing. For both types the next video is requested afterwards, whatever the result.
void GameScene::onCompleted(std::int32_t result, std::int32_t type) {
    if (type != kVideoHint && type != kVideoCheck) {
        return;
    }
    if (result == 3) {
        showLocalized("FreeTips", kVideoMessageSeconds);
    } else if (result == 0) {
        if (type == kVideoHint) {
            // Counted first, so the total already includes this hint when its delayed move reaches
            // blockChange.
            hintsUsed_ = countedOnce(hintsUsed_);
            hint();
        } else {
            checksUsed_ = countedOnce(checksUsed_);
            errorCheck();
        }
    }
    VideoAds::load();
    onReady();
}

// Nothing waits for a video here, as both buttons ask isReady at the moment of the press.
void GameScene::onReady() {}

// Changes only colours and marks, not block states or history. Blocks are judged through the
// squares of the clues, so "AllRight" means that no clue's square holds a wrong decision.
void GameScene::errorCheck() {
    bool wrong = false;
    for (const Block& block : blocks_) {
        if (!block.label) {
            continue;
        }
        const auto& square = neighbours_[static_cast<std::size_t>(block.index)];
        if (puzzle::hasWrongDecision(states_, square, solution_)) {
            // The colour must be set before showClueAids, which reads it back from the label to
            // choose the mark.
            block.label->setColor(kErrorColour);
            showClueAids(block.index);
            wrong = true;
        }
    }
    if (!wrong) {
        showLocalized("AllRight", kResultMessageSeconds);
    }
    play::playEffect("check");
}

void GameScene::hint() {
    // Copied now, so that selecting another block during the animation does not redirect the hint.
    const int block = selected_;
    // setSelected takes any number and `solution_` is indexed unchecked below, so this test guards
    // both ends of the range.
    if (!isOnBoard(block)) {
        return;
    }
    engine::Sprite* flash = play::frameSprite("common-click.png");
    flash->setPosition(blockPosition(block));
    board_->addChild(flash, kHintZOrder);
    const int state = puzzle::solutionState(solution_[static_cast<std::size_t>(block)]);
    // The fade and the growth run side by side, so the move follows after 5/24 s (about 0.21 s),
    // not twice that.
    flash->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::FadeTo::create(kHintDuration, 128),
                              engine::ScaleTo::create(kHintDuration, 2.5f)),
        engine::CallFunc::create([this, flash, block, state] {
            // Removal stops this action: keep what the move needs on the stack first.
            GameScene* scene = this;
            const int target = block;
            const int decided = state;
            flash->removeFromParent(true);
            scene->blockChange({target}, decided, true);
        })));
    play::playEffect("hint");
}

void GameScene::seekHelpBtnTouchUpInside(engine::Ref* sender, engine::Control::EventType) {
    CommonUtils::playClickSound();
    auto* button = dynamic_cast<engine::Node*>(sender);
    engine::Vec2 position;
    if (button && button->getParent()) {
        // A node's position is in its parent's coordinates, so the parent does the conversion.
        // Without a parent the position keeps its default.
        position = button->getParent()->convertToWorldSpace(button->getPosition());
    }
    LocalLanguage* language = LocalLanguage::getInstance();
    // Levels count from 0 inside and from 1 for the player: index 0 is shared as level 1.
    const std::string text =
        formatLocalized(language->localizedString("SeekHelpWord"),
                        {language->localizedString("AppName"), std::to_string(levelIndex_ + 1)});
    CommonUtils::share(position, text, {}, false);
}

}  // namespace vantorelle
