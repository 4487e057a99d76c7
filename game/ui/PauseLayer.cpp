/*
 * Shows the pause popup over a play scene, with Home, Retry and Help buttons below a divider and
 * the music and sound switches above it. Home and Retry take the level from the play scene that is
 * this popup's parent and leave through popup_scenes; once one has succeeded, leaving_ keeps
 * further taps from starting another scene change. The switches pass their new state to
 * popup_parts, which stores and applies it.
 */
#include "game/ui/PauseLayer.h"

#include "engine/core/Create.h"
#include "engine/drawing/Label.h"
#include "engine/ui/ControlButton.h"
#include "game/common/CommonUtils.h"
#include "game/play/GameScene.h"
#include "game/progress/LevelInfo.h"
#include "game/ui/GamePassLayerParts.h"
#include "game/ui/GamePassLayerScenes.h"
#include "game/ui/HelpLayer.h"
#include "game/ui/WbControlSwitch.h"

namespace vantorelle {

namespace {

using engine::Vec2;

constexpr float kW = PopupLayer::kPanelWidth;
constexpr float kButtonRowY = 112;
constexpr float kSwitchRowY = 336;
constexpr float kCaptionGap = 5;

// The caption centred above its switch, both centred on the column's x.
void addSwitchColumn(engine::Node* panel, const char* captionKey, WbControlSwitch* control, float x,
                     const char* name) {
    engine::Label* caption = popup_parts::switchCaption(captionKey);
    // Without a switch the caption is still shown, 5 points above the row's height.
    const float switchHeight = control ? control->getContentSize().height : 0;
    // Each part is shifted by half the other's height, which centres the pair as a whole on the
    // row. With a switch 48 high and a caption 44 high, the caption's centre is at 336 + 5 + 24 =
    // 365 and the switch's at 336 - 5 - 22 = 309; together they span 285 to 387 with 10 points
    // between them.
    caption->setPosition(Vec2(x, kSwitchRowY + kCaptionGap + switchHeight / 2));
    panel->addChild(caption);
    if (control) {
        control->setName(name);
        control->setPosition(
            Vec2(x, kSwitchRowY - kCaptionGap - caption->getContentSize().height / 2));
        panel->addChild(control);
    }
}

}  // namespace

PauseLayer* PauseLayer::create() {
    return engine::createAutoreleased<PauseLayer>();
}

bool PauseLayer::init() {
    // Has to come first, since the build steps below add their nodes to contentPanel_.
    if (!PopupLayer::init(popup_parts::localized("Pause"), kHeight, true, false)) {
        return false;
    }
    buildButtons();
    popup_parts::addDivider(contentPanel_, Vec2(kW / 2, 224));
    buildSwitches();
    return true;
}

void PauseLayer::buildButtons() {
    // Array order is the order from left to right.
    const popup_parts::IconButtonEntry<PauseLayer> entries[] = {
        {"Home", "window-fn-home.png", &PauseLayer::homeBtnTouchUpInside, kHomeButtonName},
        {"Retry", "window-fn-reset.png", &PauseLayer::retryBtnTouchUpInside, kRetryButtonName},
        {"Help", "window-fn-help.png", &PauseLayer::helpBtnTouchUpInside, kHelpButtonName},
    };
    popup_parts::addIconButtonRow(this, contentPanel_, entries, kW, kButtonRowY);
}

void PauseLayer::buildSwitches() {
    // Registered after the switch shows the stored state, so building changes nothing.
    WbControlSwitch* music = popup_parts::settingsSwitch(CommonUtils::getMusicAvailable());
    if (music) {
        music->addTarget(this, &PauseLayer::musicSwitchValueChange,
                         engine::Control::EventType::ValueChanged);
    }
    addSwitchColumn(contentPanel_, "Music", music, kW / 5, kMusicSwitchName);

    WbControlSwitch* sound = popup_parts::settingsSwitch(CommonUtils::getSoundAvailable());
    if (sound) {
        sound->addTarget(this, &PauseLayer::soundSwitchValueChange,
                         engine::Control::EventType::ValueChanged);
    }
    // Mirrors the music column: on a panel 620 wide the two stand at 124 and 496, equally far from
    // the edges.
    addSwitchColumn(contentPanel_, "Sound", sound, 4 * kW / 5, kSoundSwitchName);
}

// Looked up at each tap instead of being stored. It is null while the popup has no parent or hangs
// on something other than a play scene, and Home and Retry then only click.
GameScene* PauseLayer::playScene() const {
    return dynamic_cast<GameScene*>(getParent());
}

void PauseLayer::homeBtnTouchUpInside(engine::Ref*, engine::Control::EventType) {
    CommonUtils::playClickSound();
    GameScene* scene = playScene();
    // leaving_ takes the result of the attempt below, so a failed exit leaves the buttons usable.
    if (leaving_ || !scene) {
        return;
    }
    // The leaving play scene saves the level in progress on its way out.
    leaving_ = popup_scenes::leaveToMap(scene->getLevelIndex());
}

void PauseLayer::retryBtnTouchUpInside(engine::Ref*, engine::Control::EventType) {
    CommonUtils::playClickSound();
    GameScene* scene = playScene();
    if (leaving_ || !scene) {
        return;
    }
    const int level = scene->getLevelIndex();
    // Marked complete, the leaving scene writes no save; the one already stored goes too.
    const bool wasCompleted = scene->isCompleted();
    // Must be set before the scene is replaced, because the play scene decides about saving on its
    // way out.
    scene->setCompleted(true);
    LevelInfo::clearLevelInfo(level);
    leaving_ = popup_scenes::leaveToLevel(level);
    // The play goes on in this scene, so the flag returns to its earlier value; left at true, it
    // would keep a later exit from saving the level.
    if (!leaving_) {
        scene->setCompleted(wasCompleted);
    }
}

void PauseLayer::helpBtnTouchUpInside(engine::Ref*, engine::Control::EventType) {
    CommonUtils::playClickSound();
    // The help becomes a sibling of this popup, not its child, so it stays visible while this
    // popup is hidden.
    HelpLayer::openOver(this);
}

void PauseLayer::musicSwitchValueChange(engine::Ref* sender, engine::Control::EventType) {
    // The new state is read from the sender, so a sender of another type changes nothing.
    if (auto* control = dynamic_cast<WbControlSwitch*>(sender)) {
        popup_parts::applyMusicSwitch(control->isOn());
    }
}

void PauseLayer::soundSwitchValueChange(engine::Ref* sender, engine::Control::EventType) {
    if (auto* control = dynamic_cast<WbControlSwitch*>(sender)) {
        popup_parts::applySoundSwitch(control->isOn());
    }
}

}  // namespace vantorelle
