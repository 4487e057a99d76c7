/*
 * Puts the level map on screen with its fixed controls and decides where the map is scrolled to.
 * init builds the scrolling map first, then the bar and buttons over it, and last the key and drag
 * listeners. The first scroll waits for onEnter, which centres focusLevel_, so a creator can still
 * change that index between creation and entering. Button handlers play the click sound and then
 * open a layer over the scene or share the game. levelPositions_ and mapScrollView_, filled by
 * buildMap, are what mapScrollTo works from.
 */
#include "game/map/MenuScene.h"

#include <algorithm>
#include <string>

#include "engine/core/Create.h"
#include "engine/director/Director.h"
#include "engine/drawing/Scale9Sprite.h"
#include "engine/drawing/Sprite.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/nodes/LayerColor.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/ScrollView.h"
#include "game/bridge/AdUtils.h"
#include "game/bridge/HostCalls.h"
#include "game/common/AudioEngine.h"
#include "game/common/CommonUtils.h"
#include "game/common/LocalLanguage.h"
#include "game/common/LocalizedText.h"
#include "game/map/FastPassLayer.h"
#include "game/map/LevelLocateLayer.h"
#include "game/map/MapHooks.h"
#include "game/progress/LevelInfo.h"

namespace vantorelle {

namespace {

constexpr engine::Color4B kBarColor{46, 46, 46, 255};
// Height of the part of the bar that holds the icons; a notch margin is added on top of it.
constexpr float kBarHeight = 114;
// The notch margin keeps this much of the tall screen's top margin inside the bar.
constexpr float kNotchAllowance = 22;
// Gap between the outer edge of an icon and the side of the screen.
constexpr float kBarButtonInset = 20;
// Button heights for a scene kDesignHeight tall; buildSideButtons shifts them for other heights.
constexpr float kFastPassButtonY = 656;
constexpr float kInviteButtonY = 530;
constexpr float kDesignHeight = 1366;

// A top-bar button: the icon on nothing, the click picture stretched whole behind it while
// pressed, and a touch area half as large again as the icon.
engine::ControlButton* createBarButton(const char* iconFrame, engine::Size& iconSize) {
    auto* button = engine::ControlButton::create();
    if (auto* highlight = engine::Scale9Sprite::createWithSpriteFrameName("common-click.png")) {
        highlight->setScale9Enabled(false);
        button->setBackgroundForState(highlight, engine::Control::State::Highlighted);
    }
    // Stays empty when the icon's frame is missing, and the caller then places the button by the
    // inset alone.
    iconSize = engine::Size();
    if (auto* icon = engine::Sprite::createWithSpriteFrameName(iconFrame)) {
        iconSize = icon->getContentSize();
        button->setPreferredSize(engine::Size(iconSize.width * 1.5f, iconSize.height * 1.5f));
        // Read after the preferred size is set, so that the icon is centred in the enlarged area:
        // a 60 by 40 icon sits at (45, 30) of 90 by 60.
        const engine::Size& size = button->getContentSize();
        icon->setPosition(engine::Vec2(size.width / 2, size.height / 2));
        button->addChild(icon, -1);
    }
    return button;
}

// A button on the right edge: its picture, stretched whole, as the background.
engine::ControlButton* createSideButton(const char* frame) {
    auto* background = engine::Scale9Sprite::createWithSpriteFrameName(frame);
    if (background) {
        background->setScale9Enabled(false);
    }
    auto* button = engine::ControlButton::createWithBackground(background);
    // Anchored at the middle of its right side, so an x equal to the scene width puts the button
    // flush with the edge whatever the picture's width.
    button->setAnchorPoint(engine::Vec2(1, 0.5f));
    return button;
}

}  // namespace

MenuScene* MenuScene::create() {
    return engine::createAutoreleased<MenuScene>();
}

bool MenuScene::init() {
    if (!Scene::init()) {
        return false;
    }
    // The map goes in before the bar and the buttons: they share its default z order, so being
    // added later is what draws them on top.
    buildMap();
    buildTopBar();
    buildSideButtons();
    AdUtils::bannerLoad(true, CommonUtils::designMarginBottom());
    listenForKeys();
    listenForDragEnds();
    return true;
}

void MenuScene::buildTopBar() {
    const engine::Size& size = getContentSize();
    // With a top margin of 66 on a tall screen, 44 is added and the bar is 158 high; other screens
    // add nothing.
    const float margin =
        CommonUtils::designiPhoneX() ? CommonUtils::designMarginTop() - kNotchAllowance : 0;
    const float barHeight = kBarHeight + margin;
    auto* bar = engine::LayerColor::create(kBarColor, size.width, barHeight);
    bar->setName(kTopBarName);
    bar->setPosition(engine::Vec2(0, size.height - barHeight));
    addChild(bar);

    // Works out to half of kBarHeight, 57, with or without a notch margin, so the icons stay in
    // the lower part of the bar, clear of the notch.
    const float y = (barHeight - margin) / 2;
    engine::Size icon;
    engine::ControlButton* locate = createBarButton("top-btn-location.png", icon);
    locate->setName(kLocateButtonName);
    locate->setPosition(engine::Vec2(icon.width / 2 + kBarButtonInset, y));
    locate->addTarget(this, &MenuScene::locateBtnTouchUpInside,
                      engine::Control::EventType::TouchUpInside);
    bar->addChild(locate);

    engine::ControlButton* setting = createBarButton("top-btn-setting.png", icon);
    setting->setName(kSettingButtonName);
    setting->setPosition(engine::Vec2(size.width - icon.width / 2 - kBarButtonInset, y));
    setting->addTarget(this, &MenuScene::settingBtnTouchUpInside,
                       engine::Control::EventType::TouchUpInside);
    bar->addChild(setting);
}

void MenuScene::buildSideButtons() {
    const engine::Size& size = getContentSize();
    // Half the height beyond the design height, negative on a shorter scene, which keeps the
    // buttons at a fixed distance from the middle. A scene 1566 high gives 100, so the fast pass
    // button lands at 756.
    const float base = (size.height - kDesignHeight) / 2;
    LevelInfo* progress = LevelInfo::getInstance();
    // Once every level is passed there is nothing left to skip to, and the button is left out:
    // with 100 levels it shows at 99 passed and not at 100.
    if (static_cast<int>(progress->getPassedNum()) < progress->getMaxLevel()) {
        engine::ControlButton* fastPass = createSideButton("map-btn-level.png");
        fastPass->setName(kFastPassButtonName);
        fastPass->setPosition(engine::Vec2(size.width, base + kFastPassButtonY));
        fastPass->addTarget(this, &MenuScene::fastPassBtnTouchUpInside,
                            engine::Control::EventType::TouchUpInside);
        addChild(fastPass);
    }
    engine::ControlButton* invite = createSideButton("map-btn-invite.png");
    invite->setName(kInviteButtonName);
    invite->setPosition(engine::Vec2(size.width, base + kInviteButtonY));
    invite->addTarget(this, &MenuScene::inviteBtnTouchUpInside,
                      engine::Control::EventType::TouchUpInside);
    addChild(invite);
    // Kept for inviteBtnTouchUpInside, which needs the button's place on screen.
    inviteButton_ = invite;
}

void MenuScene::listenForKeys() {
    auto* keys = engine::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](engine::KeyCode key, engine::Event* event) {
        if (key == engine::KeyCode::Menu) {
            CommonUtils::playClickSound();
            openSettings();
        } else if (key == engine::KeyCode::Back) {
            host::exitByUser();
        }
        // Runs for every released key, not just the two handled above, so listeners that come
        // after this one get no key releases while the scene listens.
        event->stopPropagation();
    };
    engine::Director::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(
        keys, this);
}

// Shared by the Menu key and the settings button. It makes no sound itself, so each caller plays
// the click first. The hook may return null, and then nothing opens.
void MenuScene::openSettings() {
    if (engine::Node* settings = mapHooks().createSettingLayer()) {
        addChild(settings);
    }
}

void MenuScene::onEnter() {
    Scene::onEnter();
    // A refused or incomplete map page leaves no positions, and the scroll is skipped.
    if (!levelPositions_.empty()) {
        mapScrollTo(focusLevel_, false);
    }
    if (engine::Node* rate = mapHooks().createNeedRateLayer()) {
        addChild(rate);
    }
    // Music already playing is left to run on, so coming back to the map does not restart it.
    if (!AudioEngine::isBackgroundMusicPlaying()) {
        AudioEngine::playBackgroundMusic("bgm", 0.2f);
    }
}

void MenuScene::mapScrollTo(int index, bool animated) {
    if (levelPositions_.empty() || !mapScrollView_) {
        return;
    }
    // At least 0 thanks to the check above, which std::clamp needs for a valid range. With 5
    // markers, index 9 becomes 4 and index -1 becomes 0.
    const int last = static_cast<int>(levelPositions_.size()) - 1;
    const engine::Vec2& marker =
        levelPositions_[static_cast<std::size_t>(std::clamp(index, 0, last))];
    // The offset is zero at the bottom of the map and negative further up. In a view 1366 high, a
    // marker at 1000 gives -317, while one at 300 would give 383 and is held at 0.
    const float y = std::min(mapScrollView_->getViewSize().height / 2 - marker.y, 0.0f);
    mapScrollView_->setContentOffset(engine::Vec2(0, y), animated);
}

void MenuScene::locateBtnTouchUpInside(engine::Ref*, engine::Control::EventType) {
    CommonUtils::playClickSound();
    if (LevelLocateLayer* locator = LevelLocateLayer::create()) {
        addChild(locator);
    }
}

void MenuScene::settingBtnTouchUpInside(engine::Ref*, engine::Control::EventType) {
    CommonUtils::playClickSound();
    openSettings();
}

void MenuScene::fastPassBtnTouchUpInside(engine::Ref*, engine::Control::EventType) {
    CommonUtils::playClickSound();
    if (FastPassLayer* fastPass = FastPassLayer::create()) {
        addChild(fastPass);
    }
}

void MenuScene::inviteBtnTouchUpInside(engine::Ref*, engine::Control::EventType) {
    CommonUtils::playClickSound();
    // The button's position is relative to its parent, while the share call is given a point in
    // world space.
    const engine::Vec2 position =
        inviteButton_->getParent()->convertToWorldSpace(inviteButton_->getPosition());
    LocalLanguage* language = LocalLanguage::getInstance();
    const std::string text = formatLocalized(language->localizedString("GameShareWord"),
                                             {language->localizedString("AppName")});
    CommonUtils::share(position, text, {}, true);
}

}  // namespace vantorelle
