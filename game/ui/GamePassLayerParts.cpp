/*
 * Assembles ready-made nodes for popups and carries out changes of their music and sound switches.
 * The two button builders measure a picture and its localized caption, size an empty ControlButton
 * from both, then add the two as its children. A picture that cannot be had counts as zero size
 * and is left out, so the button still gets its caption. Nothing is remembered here: switch
 * settings go to CommonUtils and AudioEngine, and callers place and name what they receive.
 */
#include "game/ui/GamePassLayerParts.h"

#include <algorithm>

#include "engine/drawing/Label.h"
#include "engine/drawing/Scale9Sprite.h"
#include "engine/drawing/Sprite.h"
#include "engine/ui/ControlButton.h"
#include "game/common/AudioEngine.h"
#include "game/common/CommonUtils.h"
#include "game/common/LocalLanguage.h"
#include "game/ui/WbControlSwitch.h"

namespace vantorelle::popup_parts {

namespace {

constexpr float kIconButtonWidth = 80;
constexpr float kIconCaptionSize = 32;
constexpr float kIconGap = 10;
constexpr float kChoiceCaptionSize = 36;
constexpr float kChoiceGap = 20;

constexpr float kSwitchCaptionSize = 36;
constexpr float kOnOffSize = 29;
constexpr engine::Color4B kOffText{120, 120, 120, 255};
const engine::Rect kTrackInsets(26, 23, 1, 2);
const engine::Size kTrackSize(132, 48);

// A missing picture measures zero, so the size sums in the button builders need no null check of
// their own.
engine::Size sizeOf(const engine::Node* node) {
    return node ? node->getContentSize() : engine::Size();
}

// The switch takes two track nodes, so this is called once for each of them rather than sharing
// one sprite. A missing picture gives null, which goes on to the switch.
engine::Scale9Sprite* track() {
    auto* bar =
        engine::Scale9Sprite::createWithSpriteFrameName("window-set-bar1.png", kTrackInsets);
    if (bar) {
        bar->setPreferredSize(kTrackSize);
    }
    return bar;
}

}  // namespace

std::string localized(const char* key) {
    return LocalLanguage::getInstance()->localizedString(key);
}

engine::Label* label(const std::string& text, float size, const engine::Color4B& color) {
    auto* result =
        engine::Label::createWithSystemFont(text, CommonUtils::getSystemFont(false), size);
    result->setTextColor(color);
    return result;
}

void addDivider(engine::Node* panel, const engine::Vec2& position) {
    if (auto* line = engine::Sprite::createWithSpriteFrameName(kDividerFrame)) {
        line->setPosition(position);
        panel->addChild(line);
    }
}

// The height is summed from the parts while the width stays 80 even for a wider caption. With an
// icon 60 high and a caption 38 high the button is 60 + 38 + 10 = 108 high: the icon's centre lies
// at 108 - 30 = 78 and the caption's at 19, which leaves 38 to 48 empty.
engine::ControlButton* iconButton(const char* captionKey, const char* iconFrame) {
    engine::Sprite* icon = engine::Sprite::createWithSpriteFrameName(iconFrame);
    engine::Label* caption = label(localized(captionKey), kIconCaptionSize, kDimText);
    const engine::Size iconSize = sizeOf(icon);
    const engine::Size captionSize = caption->getContentSize();

    auto* button = engine::ControlButton::create();
    button->setPreferredSize(
        engine::Size(kIconButtonWidth, iconSize.height + captionSize.height + kIconGap));
    const engine::Size& size = button->getContentSize();
    const engine::Vec2 iconAt(size.width / 2, size.height - iconSize.height / 2);
    if (icon) {
        icon->setPosition(iconAt);
        button->addChild(icon);
    }
    caption->setPosition(engine::Vec2(iconAt.x, captionSize.height / 2));
    button->addChild(caption);
    return button;
}

// Unlike iconButton, the width follows the content. A picture of 200 x 120 over a caption of 260 x
// 44 gives a button of 260 x 184, with the picture centred at (130, 124) and the caption at (130,
// 22).
engine::ControlButton* choiceButton(const char* captionKey) {
    engine::Sprite* picture = engine::Sprite::createWithSpriteFrameName("window-btn-choice.png");
    engine::Label* caption = label(localized(captionKey), kChoiceCaptionSize, kBrightText);
    const engine::Size pictureSize = sizeOf(picture);
    const engine::Size captionSize = caption->getContentSize();

    auto* button = engine::ControlButton::create();
    button->setPreferredSize(engine::Size(std::max(pictureSize.width, captionSize.width),
                                          pictureSize.height + captionSize.height + kChoiceGap));
    const engine::Size& size = button->getContentSize();
    const engine::Vec2 pictureAt(size.width / 2, size.height - pictureSize.height / 2);
    if (picture) {
        picture->setPosition(pictureAt);
        button->addChild(picture);
    }
    caption->setPosition(engine::Vec2(pictureAt.x, captionSize.height / 2));
    button->addChild(caption);
    return button;
}

WbControlSwitch* settingsSwitch(bool on) {
    WbControlSwitch* control = WbControlSwitch::create(
        track(), track(), engine::Sprite::createWithSpriteFrameName("window-set-bar2.png"),
        label(localized("ON"), kOnOffSize, kBrightText),
        label(localized("OFF"), kOnOffSize, kOffText));
    // A null switch is handed on as it is, so callers must check before adding a target or placing
    // it.
    if (control) {
        control->setOn(on);
    }
    return control;
}

engine::Label* switchCaption(const char* key) {
    return label(localized(key), kSwitchCaptionSize, kDimText);
}

void applyMusicSwitch(bool on) {
    CommonUtils::playClickSound();
    // Both calls are needed: this one keeps the choice that PauseLayer reads back when it next
    // builds its switch, the other changes what the audio engine does now.
    CommonUtils::setMusicAvailable(on);
    AudioEngine::setBackgroundMusicEnable(on);
}

void applySoundSwitch(bool on) {
    CommonUtils::setSoundAvailable(on);
    AudioEngine::setEffectsEnable(on);
    // Played under the new setting; moved above the two calls, the click would follow the old one.
    CommonUtils::playClickSound();
}

engine::Vec2 worldPositionOf(const engine::Node* node) {
    if (!node || !node->getParent()) {
        return node ? node->getPosition() : engine::Vec2();
    }
    // A node's position is given in its parent's space, so the parent has to convert it.
    // Converting it through the node itself would count the node's own offset twice.
    return node->getParent()->convertToWorldSpace(node->getPosition());
}

}  // namespace vantorelle::popup_parts
