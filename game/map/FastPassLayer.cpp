/*
 * Builds the popup that trades a rewarded video for passing the current level, and handles the
 * video's outcome. Confirm only starts a video; the level is passed later, in onCompleted, which
 * reaches this layer while it is registered as a delegate between the end of its entering and the
 * start of its exit. A granted reward is recorded first, and then a loading scene replaces the
 * running one and builds a new map from the changed progress.
 */
#include "game/map/FastPassLayer.h"

#include <algorithm>
#include <string>

#include "engine/core/Create.h"
#include "engine/director/Director.h"
#include "engine/drawing/Label.h"
#include "engine/drawing/Sprite.h"
#include "engine/ui/ControlButton.h"
#include "game/app/LoadingScene.h"
#include "game/bridge/VideoAds.h"
#include "game/common/CommonUtils.h"
#include "game/common/LocalLanguage.h"
#include "game/map/MenuScene.h"
#include "game/progress/LevelInfo.h"

namespace vantorelle {

namespace {

constexpr engine::Color4B kInk{240, 240, 240, 255};
constexpr float kIntroFontSize = 32;
constexpr float kCaptionFontSize = 36;
constexpr float kPictureY = 454;
constexpr float kIntroY = 304;
constexpr float kDividerY = 224;
constexpr float kButtonY = 112;
// The icons' inner edges keep this far from the panel's centre line.
constexpr float kButtonGap = 112;
constexpr float kCaptionGap = 20;
constexpr float kTipSeconds = 3;

// Results of a video.
constexpr std::int32_t kRewardDue = 0;
constexpr std::int32_t kClosedEarly = 3;

std::string localized(const char* key) {
    return LocalLanguage::getInstance()->localizedString(key);
}

// A null child is skipped, so a sprite that could not be created leaves a gap in the panel and the
// rest is still laid out.
void addAt(engine::Node* parent, engine::Node* child, const engine::Vec2& position) {
    if (child) {
        child->setPosition(position);
        parent->addChild(child);
    }
}

// An icon over its caption, the caption at the bottom of the button.
engine::ControlButton* createIconButton(const char* iconFrame, const std::string& caption,
                                        engine::Size& iconSize) {
    auto* button = engine::ControlButton::create();
    engine::Sprite* icon = engine::Sprite::createWithSpriteFrameName(iconFrame);
    auto* label = engine::Label::createWithSystemFont(caption, CommonUtils::getSystemFont(false),
                                                      kCaptionFontSize);
    label->setTextColor(kInk);
    // Also handed back to the caller, which places the button by the icon's edge; without an icon
    // the size is zero and only the caption takes up room.
    iconSize = icon ? icon->getContentSize() : engine::Size();
    const engine::Size text = label->getContentSize();
    // As wide as the wider of the two and as tall as both plus the gap, so the icon at the top
    // edge and the caption at the bottom edge stay kCaptionGap apart.
    button->setPreferredSize(engine::Size(std::max(iconSize.width, text.width),
                                          iconSize.height + text.height + kCaptionGap));
    const engine::Size& size = button->getContentSize();
    addAt(button, icon, engine::Vec2(size.width / 2, size.height - iconSize.height / 2));
    addAt(button, label, engine::Vec2(size.width / 2, text.height / 2));
    return button;
}

}  // namespace

FastPassLayer* FastPassLayer::create() {
    return engine::createAutoreleased<FastPassLayer>();
}

bool FastPassLayer::init() {
    if (!PopupLayer::init(localized("FastPass"), kPanelHeight, false, false)) {
        return false;
    }
    engine::Node* panel = contentPanel_;
    const float middle = panel->getContentSize().width / 2;
    addAt(panel, engine::Sprite::createWithSpriteFrameName("window-level-pic.png"),
          engine::Vec2(middle, kPictureY));
    auto* intro = engine::Label::createWithSystemFont(
        localized("FastPassIntro"), CommonUtils::getSystemFont(false), kIntroFontSize);
    intro->setTextColor(kInk);
    addAt(panel, intro, engine::Vec2(middle, kIntroY));
    addAt(panel, engine::Sprite::createWithSpriteFrameName("window-line.png"),
          engine::Vec2(middle, kDividerY));

    // Filled by each createIconButton call and used right after it, so a button must be placed
    // before the next one is created.
    engine::Size icon;
    engine::ControlButton* confirm =
        createIconButton("window-btn-choice.png", localized("Confirm"), icon);
    confirm->setName(kConfirmButtonName);
    confirm->addTarget(this, &FastPassLayer::confirmBtnTouchUpInside,
                       engine::Control::EventType::TouchUpInside);
    // For an icon 100 wide the centre lies 112 + 50 = 162 left of the middle, which leaves the
    // icon's right edge 112 away. A caption wider than the icon does not shift this, since the
    // icon is centred in its button.
    addAt(panel, confirm, engine::Vec2(middle - kButtonGap - icon.width / 2, kButtonY));

    engine::ControlButton* cancel =
        createIconButton("window-btn-close.png", localized("Cancel"), icon);
    cancel->setName(kCancelButtonName);
    cancel->addTarget(
        this,
        [this](engine::Ref* sender, engine::Control::EventType event) {
            closeBtnTouchUpInside(sender, event);
        },
        engine::Control::EventType::TouchUpInside);
    addAt(panel, cancel, engine::Vec2(middle + kButtonGap + icon.width / 2, kButtonY));
    return true;
}

void FastPassLayer::confirmBtnTouchUpInside(engine::Ref*, engine::Control::EventType) {
    CommonUtils::playClickSound();
    if (VideoAds::isReady()) {
        VideoAds::show(kVideoTag);
    } else {
        CommonUtils::showMsg(localized("NoVideo"), kTipSeconds);
    }
}

void FastPassLayer::onCompleted(std::int32_t result, std::int32_t tag) {
    // The tag given to show comes back here; a result with another tag belongs to a video started
    // elsewhere and must not pass a level.
    if (tag != kVideoTag) {
        return;
    }
    if (result == kClosedEarly) {
        // The level stays current and the popup stays open, so the player can confirm again.
        CommonUtils::showMsg(localized("SkipTips"), kTipSeconds);
    } else if (result == kRewardDue && LevelInfo::getInstance()->fastPass(1)) {
        // A new map, with the next level current; this popup goes with the old one.
        LoadingScene* loading = LoadingScene::create();
        if (loading) {
            // The map is created inside the step, not here, after fastPass has already changed the
            // progress it is to show.
            loading->setPrepareStep([loading] { loading->setNextScene(MenuScene::create()); });
            engine::Director::getInstance().replaceScene(loading);
        }
    }
    // Reached after every result of this popup's own video, whether or not a level was passed, so
    // that another one is requested.
    VideoAds::load();
}

void FastPassLayer::onEnterTransitionFinished() {
    PopupLayer::onEnterTransitionFinished();
    // Registered before the load below, so that this layer is already listening when the request
    // goes out.
    VideoAds::addDelegate(this);
    VideoAds::load();
}

void FastPassLayer::onExitTransitionStarted() {
    // The delegate list is given a plain pointer to this layer, so it has to be taken out before
    // the layer goes away.
    VideoAds::removeDelegate(this);
    PopupLayer::onExitTransitionStarted();
}

}  // namespace vantorelle
