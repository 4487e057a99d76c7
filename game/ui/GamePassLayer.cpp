/*
 * Builds the popup that follows a passed level. On first entry it takes the level and time from
 * the parent GameScene, records them in LevelInfo, and lays out the times and buttons from the
 * result. The button handlers then work from level_ and seconds_. Home, retry and next also share
 * leaving_, so one successful departure blocks another, while a failed one clears the flag and
 * leaves the buttons usable.
 */
#include "game/ui/GamePassLayer.h"

#include <algorithm>
#include <string>

#include "engine/core/Create.h"
#include "engine/drawing/Label.h"
#include "engine/drawing/Scale9Sprite.h"
#include "engine/drawing/Sprite.h"
#include "engine/ui/ControlButton.h"
#include "game/bridge/AdUtils.h"
#include "game/common/CommonUtils.h"
#include "game/common/LocalizedText.h"
#include "game/play/GameScene.h"
#include "game/progress/LevelInfo.h"
#include "game/ui/GamePassLayerParts.h"
#include "game/ui/GamePassLayerScenes.h"

namespace vantorelle {

namespace {

using engine::Vec2;
using popup_parts::kBrightText;
using popup_parts::kDimText;
using popup_parts::localized;

constexpr float kW = PopupLayer::kPanelWidth;
constexpr float kTimeCaptionY = 586;
// Used in both directions: the time sits this far below its caption, at 586 - 60 = 526, and the
// record badge this far above it, at 646.
constexpr float kTimeRowGap = 60;
constexpr float kTimeSize = 39;
constexpr float kBadgeTextSize = 30;
constexpr float kBadgeHeight = 39;
constexpr float kBadgePadding = 30;
const engine::Rect kBadgeInsets(21, 19, 2, 1);
constexpr float kButtonRowY = 336;
constexpr float kShareY = 112;

// Dereferences node at once, so a sprite that may be null has to be tested before the call, as
// buildTimes() does with the badge.
void place(engine::Node* panel, engine::Node* node, const Vec2& position, const char* name) {
    node->setName(name);
    node->setPosition(position);
    panel->addChild(node);
}

}  // namespace

GamePassLayer* GamePassLayer::create() {
    return engine::createAutoreleased<GamePassLayer>();
}

bool GamePassLayer::init() {
    // Sets up only the frame of the popup; the contents need the parent scene and wait for
    // onEnter().
    return PopupLayer::init(localized("GamePass"), kHeight, false, false);
}

void GamePassLayer::onEnter() {
    PopupLayer::onEnter();
    // A node can enter a scene more than once. Without this guard a second entry would record the
    // pass again and add all the contents twice.
    if (built_) {
        return;
    }
    built_ = true;
    const auto* scene = dynamic_cast<const GameScene*>(getParent());
    if (!scene) {
        // Nothing to record, nowhere to lead: without a play scene the popup has no purpose.
        removeFromParent(true);
        return;
    }
    recordAndBuild(*scene);
}

void GamePassLayer::recordAndBuild(const GameScene& scene) {
    level_ = scene.getLevelIndex();
    // Fractions of a second are dropped, so 75.9 counts as 75, and a negative time becomes 0.
    seconds_ = std::max(0L, static_cast<long>(scene.getElapsed()));
    // Recording comes before the layout because buildTimes() needs the returned earlier time to
    // choose the best time and decide on the badge.
    const long previous = LevelInfo::getInstance()->pass(level_, seconds_);

    if (auto* cup = engine::Sprite::createWithSpriteFrameName("window-success-cup.png")) {
        cup->setPosition(Vec2(kW / 2, 623));
        contentPanel_->addChild(cup);
    }
    buildTimes(previous);
    popup_parts::addDivider(contentPanel_, Vec2(kW / 2, 448));
    buildButtons();
    popup_parts::addDivider(contentPanel_, Vec2(kW / 2, 224));

    engine::ControlButton* share = popup_parts::choiceButton("Flaunt");
    share->addTarget(this, &GamePassLayer::shareBtnTouchUpInside,
                     engine::Control::EventType::TouchUpInside);
    place(contentPanel_, share, Vec2(kW / 2, kShareY), kShareButtonName);

    // Raised only for an ad that will really be there: without one the raised panel would
    // cross the control bar and leave the lower third empty.
    if (AdUtils::nativeAdShown()) {
        contentPanel_->setPosition(contentPanel_->getPosition() + Vec2(0, kAdRoom));
    }
    AdUtils::nativeLoad();
}

void GamePassLayer::buildTimes(long previous) {
    // The two columns mirror each other, each a sixth of the panel width in from its edge.
    const Vec2 left(kW / 6, kTimeCaptionY);
    const Vec2 right(5 * kW / 6, kTimeCaptionY);
    const Vec2 down(0, kTimeRowGap);
    // Without an earlier time this run is the best; otherwise the smaller one wins, so 80 seconds
    // after an earlier 95 shows 80.
    const long best = previous <= 0 ? seconds_ : std::min(seconds_, previous);

    place(contentPanel_, popup_parts::label(localized("NowUsedTime"), kTimeSize, kBrightText), left,
          kNowCaptionName);
    place(contentPanel_,
          popup_parts::label(CommonUtils::formatTime(seconds_, false), kTimeSize, kDimText),
          left - down, kNowTimeName);

    engine::Label* bestCaption =
        popup_parts::label(localized("ShortUsedTime"), kTimeSize, kBrightText);
    place(contentPanel_, bestCaption, right, kBestCaptionName);
    place(contentPanel_,
          popup_parts::label(CommonUtils::formatTime(best, false), kTimeSize, kDimText),
          right - down, kBestTimeName);

    // The badge is for a first time (previous is 0) or a strictly shorter one: 80 against 95 earns
    // it, while equalling 95 does not.
    if (previous != 0 && seconds_ >= previous) {
        return;
    }
    auto* badge =
        engine::Scale9Sprite::createWithSpriteFrameName("window-success-record.png", kBadgeInsets);
    if (!badge) {
        return;
    }
    engine::Label* text = popup_parts::label(localized("New"), kBadgeTextSize, engine::Color4B());
    // The width follows the localized word: a text 50 wide gives a badge 80 wide. The text is
    // centred afterwards, from the badge's resulting size.
    badge->setPreferredSize(
        engine::Size(text->getContentSize().width + kBadgePadding, kBadgeHeight));
    const engine::Size& badgeSize = badge->getContentSize();
    text->setPosition(Vec2(badgeSize.width / 2, badgeSize.height / 2));
    badge->addChild(text);
    badge->setAnchorPoint(Vec2(1, 0.5f));
    // Finds the caption's right edge whatever its anchor: at x 500, width 120 and anchor 0.5 it is
    // 500 + 60 = 560. The badge's own anchor x of 1 makes it end on that edge.
    const float captionRight =
        bestCaption->getPosition().x +
        bestCaption->getContentSize().width * (1 - bestCaption->getAnchorPoint().x);
    place(contentPanel_, badge, Vec2(captionRight, bestCaption->getPosition().y + kTimeRowGap),
          kRecordBadgeName);
}

void GamePassLayer::buildButtons() {
    const popup_parts::IconButtonEntry<GamePassLayer> entries[] = {
        {"Home", "window-fn-home.png", &GamePassLayer::homeBtnTouchUpInside, kHomeButtonName},
        {"Retry", "window-fn-reset.png", &GamePassLayer::retryBtnTouchUpInside, kRetryButtonName},
        {"Next", "window-fn-next.png", &GamePassLayer::nextBtnTouchUpInside, kNextButtonName},
    };
    popup_parts::addIconButtonRow(this, contentPanel_, entries, kW, kButtonRowY);
}

// Claims the popup for one departure. The flag is set before the scene change is tried, so a
// caller that gets true must store the outcome in leaving_, or a failed change would leave the
// buttons dead.
bool GamePassLayer::beginLeaving() {
    if (leaving_ || level_ < 0) {
        return false;
    }
    leaving_ = true;
    return true;
}

void GamePassLayer::homeBtnTouchUpInside(engine::Ref*, engine::Control::EventType) {
    CommonUtils::playClickSound();
    if (!beginLeaving()) {
        return;
    }
    leaving_ = popup_scenes::leaveToMap(level_);
    // The ad goes only when the departure succeeded; otherwise the popup stays on screen and keeps
    // it.
    if (leaving_) {
        AdUtils::nativeRemove();
    }
}

void GamePassLayer::retryBtnTouchUpInside(engine::Ref*, engine::Control::EventType) {
    CommonUtils::playClickSound();
    if (!beginLeaving()) {
        return;
    }
    // Done ahead of the scene change, and not undone if leaveToLevel() fails.
    LevelInfo::clearLevelInfo(level_);
    leaving_ = popup_scenes::leaveToLevel(level_);
    if (leaving_) {
        AdUtils::nativeRemove();
    }
}

void GamePassLayer::nextBtnTouchUpInside(engine::Ref*, engine::Control::EventType) {
    CommonUtils::playClickSound();
    if (!beginLeaving()) {
        return;
    }
    // Only the furthest level passed leads on; a replay of an earlier one goes back to the map.
    const LevelInfo* info = LevelInfo::getInstance();
    const int next = level_ + 1;
    // level_ counts from 0, so next equals the number of passed levels when level_ is the
    // furthest. After level_ 4, five passed levels lead on to 5, while eight lead to the map. The
    // second test sends the last level to the map too.
    const bool onward =
        info->getPassedNum() == static_cast<std::size_t>(next) && next < info->getMaxLevel();
    leaving_ = onward ? popup_scenes::leaveToLevel(next) : popup_scenes::leaveToMap(level_);
    if (leaving_) {
        AdUtils::nativeRemove();
    }
}

// Sharing does not leave the popup, so it bypasses beginLeaving() and can be repeated.
void GamePassLayer::shareBtnTouchUpInside(engine::Ref* sender, engine::Control::EventType) {
    CommonUtils::playClickSound();
    const Vec2 origin = popup_parts::worldPositionOf(dynamic_cast<engine::Node*>(sender));
    // The table's text is data: its placeholders are filled in order, never handed to printf.
    const std::string text = formatLocalized(localized("GameOverShareWord"),
                                             {localized("AppName"), std::to_string(level_ + 1),
                                              CommonUtils::formatTime(seconds_, false)});
    CommonUtils::share(origin, text, nullptr, false);
}

}  // namespace vantorelle
