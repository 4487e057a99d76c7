/*
 * Builds the settings popup once, on top of the frame that PopupLayer sets up, and turns its
 * buttons and switches into calls on shared helpers. Control runs from create through init, which
 * lays out the button row first because the number of buttons decides the side margin of the
 * switch rows below. Switch states are read from CommonUtils during building, and later changes go
 * back through the value-changed handlers. The popup keeps no state of its own; the replaceable
 * feedback check is shared by the whole process.
 */
#include "game/ui/SettingLayer.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/core/Create.h"
#include "engine/drawing/Label.h"
#include "engine/ui/ControlButton.h"
#include "game/common/CommonUtils.h"
#include "game/common/LocalizedText.h"
#include "game/ui/GamePassLayerParts.h"
#include "game/ui/HelpLayer.h"
#include "game/ui/WbControlSwitch.h"

namespace vantorelle {

namespace {

using engine::Vec2;

constexpr float kW = PopupLayer::kPanelWidth;
// The rows above the clue aids keep their places from the top: they are raised by the aids'
// height.
constexpr float kButtonRowY = 112 + SettingLayer::kAidsHeight;
// Two aid rows of 90 add 180, so in a panel 738 high this row sits at 516, the divider under it at
// 404 and the buttons at 292.
constexpr float kSwitchRowY = 336 + SettingLayer::kAidsHeight;
constexpr float kDividerY = 224 + SettingLayer::kAidsHeight;
constexpr float kCaptionGap = 5;
// The aids' rows, from the top one down, and the divider above them.
constexpr float kFirstAidRowY = 135;
constexpr float kAidsDividerY = 195;

// A switch row: its caption key, the stored state it shows, its action and its node name.
struct SwitchRow {
    const char* caption;
    // A snapshot taken while the popup is built; it is not updated when the player moves the
    // switch.
    bool on;
    void (SettingLayer::*action)(engine::Ref*, engine::Control::EventType);
    const char* name;
};

// Names the row's switch and registers its action; after the switch shows the stored state,
// so building changes nothing.
void wireSwitch(WbControlSwitch& control, const SwitchRow& row, SettingLayer* target) {
    control.setName(row.name);
    control.addTarget(target, row.action, engine::Control::EventType::ValueChanged);
}

// Holds the replacement check behind a function, so that it is constructed on first use and is
// ready even if setFeedbackCheck runs during static initialisation elsewhere.
std::function<bool()>& feedbackCheck() {
    static std::function<bool()> check;
    return check;
}

bool canFeedback() {
    return feedbackCheck() ? feedbackCheck()() : CommonUtils::canFeedback();
}

}  // namespace

// Takes effect for popups built afterwards: an open one asked once, in buildButtons, and keeps its
// row.
void SettingLayer::setFeedbackCheck(std::function<bool()> check) {
    feedbackCheck() = std::move(check);
}

// Shares the free width out as one gap per button, half on each side of it, so the outer edges get
// half a gap. Four buttons leave (620 - 320) / 4 = 75; three leave about 126.7. The test for zero
// avoids a division by zero.
float SettingLayer::buttonGap(int buttons) {
    return buttons > 0 ? (kW - kButtonWidth * buttons) / buttons : 0;
}

// The index counts from 0 at the left. With four buttons the first centre is 37.5 + 40 = 77.5 and
// each next one is 155 further, ending at 542.5, which is 77.5 from the right edge.
float SettingLayer::buttonCentre(int buttons, int index) {
    const float gap = buttonGap(buttons);
    return gap / 2 + kButtonWidth / 2 + (gap + kButtonWidth) * index;
}

// Starts the switches 5 further in than the outer button's edge, up to the cap. Four buttons give
// 37.5 + 5 = 42.5; three would give about 68.3 and are held to 44.
float SettingLayer::switchMargin(int buttons) {
    return std::min(buttonGap(buttons) / 2 + 5, kMaxMargin);
}

SettingLayer* SettingLayer::create() {
    return engine::createAutoreleased<SettingLayer>();
}

// The base init must come first, because it creates the contentPanel_ that the build steps add to.
// The popup gets a close button but no bottom divider.
bool SettingLayer::init() {
    if (!PopupLayer::init(popup_parts::localized("Setting"), kHeight, true, false)) {
        return false;
    }
    const int buttons = buildButtons();
    popup_parts::addDivider(contentPanel_, Vec2(kW / 2, kDividerY));
    buildSwitches(switchMargin(buttons));
    popup_parts::addDivider(contentPanel_, Vec2(kW / 2, kAidsDividerY));
    buildAidSwitches(switchMargin(buttons));
    return true;
}

int SettingLayer::buildButtons() {
    using Action = void (SettingLayer::*)(engine::Ref*, engine::Control::EventType);
    struct Entry {
        const char* caption;
        const char* icon;
        Action action;
        const char* name;
    };
    std::vector<Entry> entries{
        {"Share", "window-fn-share.png", &SettingLayer::shareBtnTouchUpInside, kShareButtonName},
        {"Rate", "window-fn-rate.png", &SettingLayer::rateBtnTouchUpInside, kRateButtonName},
        {"Help", "window-fn-help.png", &SettingLayer::helpBtnTouchUpInside, kHelpButtonName},
    };
    // Feedback goes last, so the order of the others holds, but their places shift: the first
    // centre is about 103.3 in a row of three and 77.5 in a row of four.
    if (canFeedback()) {
        entries.push_back({"Feedback", "window-fn-feedback.png",
                           &SettingLayer::feedbackBtnTouchUpInside, kFeedbackButtonName});
    }
    const int count = static_cast<int>(entries.size());
    for (int i = 0; i < count; ++i) {
        const Entry& entry = entries[static_cast<std::size_t>(i)];
        engine::ControlButton* button = popup_parts::iconButton(entry.caption, entry.icon);
        button->setName(entry.name);
        button->addTarget(this, entry.action, engine::Control::EventType::TouchUpInside);
        button->setPosition(Vec2(buttonCentre(count, i), kButtonRowY));
        contentPanel_->addChild(button);
    }
    return count;
}

void SettingLayer::buildSwitches(float margin) {
    const SwitchRow rows[] = {
        {"Music", CommonUtils::getMusicAvailable(), &SettingLayer::musicSwitchValueChange,
         kMusicSwitchName},
        {"Sound", CommonUtils::getSoundAvailable(), &SettingLayer::soundSwitchValueChange,
         kSoundSwitchName},
    };
    for (const SwitchRow& row : rows) {
        // Compares addresses to recognise the first row, so the loop must take its rows by
        // reference; a copy would never match.
        const bool left = &row == rows;
        engine::Label* caption = popup_parts::switchCaption(row.caption);
        WbControlSwitch* control = popup_parts::settingsSwitch(row.on);
        const float captionWidth = caption->getContentSize().width;
        // Without a switch its width counts as zero and the caption is still placed.
        const float switchWidth = control ? control->getContentSize().width : 0;
        // Music hangs from the left margin; Sound ends its switch at the right one.
        const float captionX = left ? margin + captionWidth / 2
                                    : kW - margin - switchWidth - kCaptionGap - captionWidth / 2;
        caption->setPosition(Vec2(captionX, kSwitchRowY));
        contentPanel_->addChild(caption);
        if (control) {
            wireSwitch(*control, row, this);
            control->setPosition(
                Vec2(captionX + captionWidth / 2 + switchWidth / 2 + kCaptionGap, kSwitchRowY));
            contentPanel_->addChild(control);
        }
    }
}

void SettingLayer::buildAidSwitches(float margin) {
    const SwitchRow rows[] = {
        {"FinishedClues", CommonUtils::getFinishedCluesDimmed(),
         &SettingLayer::finishedCluesSwitchValueChange, kFinishedCluesSwitchName},
        {"MarkShapes", CommonUtils::getMarksByShape(), &SettingLayer::markShapesSwitchValueChange,
         kMarkShapesSwitchName},
    };
    float y = kFirstAidRowY;
    for (const SwitchRow& row : rows) {
        // The caption from the left margin, the switch against the right one.
        engine::Label* caption = popup_parts::switchCaption(row.caption);
        // Anchored at its left edge, so captions of different lengths line up at the margin
        // without their width being measured.
        caption->setAnchorPoint(Vec2(0, 0.5f));
        caption->setPosition(Vec2(margin, y));
        contentPanel_->addChild(caption);
        if (WbControlSwitch* control = popup_parts::settingsSwitch(row.on)) {
            wireSwitch(*control, row, this);
            control->setPosition(Vec2(kW - margin - control->getContentSize().width / 2, y));
            contentPanel_->addChild(control);
        }
        // The rows lie at 135 and 45. A third would fall to -45, below the panel, so adding one
        // means raising kFirstAidRowY and kAidsDividerY as well as kAidRows.
        y -= kAidRowHeight;
    }
}

void SettingLayer::shareBtnTouchUpInside(engine::Ref* sender, engine::Control::EventType) {
    CommonUtils::playClickSound();
    // The table's text is data: its placeholder is filled, never handed to printf.
    const std::string text = formatLocalized(popup_parts::localized("GameShareWord"),
                                             {popup_parts::localized("AppName")});
    // The sender is the tapped button, whose world position goes along with the text; the cast
    // yields null for a sender that is not a node.
    CommonUtils::share(popup_parts::worldPositionOf(dynamic_cast<engine::Node*>(sender)), text,
                       nullptr, true);
}

void SettingLayer::rateBtnTouchUpInside(engine::Ref*, engine::Control::EventType) {
    CommonUtils::playClickSound();
    CommonUtils::rateUs();
}

void SettingLayer::helpBtnTouchUpInside(engine::Ref*, engine::Control::EventType) {
    CommonUtils::playClickSound();
    // The settings popup does not close itself here; it hands itself over as the layer to open the
    // help on.
    HelpLayer::openOver(this);
}

void SettingLayer::feedbackBtnTouchUpInside(engine::Ref*, engine::Control::EventType) {
    CommonUtils::playClickSound();
    CommonUtils::feedback();
}

void SettingLayer::musicSwitchValueChange(engine::Ref* sender, engine::Control::EventType) {
    if (auto* control = dynamic_cast<WbControlSwitch*>(sender)) {
        // The switch stores its new state before it sends the event, so isOn already gives the
        // value to apply.
        popup_parts::applyMusicSwitch(control->isOn());
    }
}

void SettingLayer::soundSwitchValueChange(engine::Ref* sender, engine::Control::EventType) {
    if (auto* control = dynamic_cast<WbControlSwitch*>(sender)) {
        popup_parts::applySoundSwitch(control->isOn());
    }
}

// Unlike the music and sound handlers, the two clue aid handlers play the click and store the
// value themselves instead of going through popup_parts.
void SettingLayer::finishedCluesSwitchValueChange(engine::Ref* sender, engine::Control::EventType) {
    if (auto* control = dynamic_cast<WbControlSwitch*>(sender)) {
        CommonUtils::playClickSound();
        CommonUtils::setFinishedCluesDimmed(control->isOn());
    }
}

void SettingLayer::markShapesSwitchValueChange(engine::Ref* sender, engine::Control::EventType) {
    if (auto* control = dynamic_cast<WbControlSwitch*>(sender)) {
        CommonUtils::playClickSound();
        CommonUtils::setMarksByShape(control->isOn());
    }
}

// The base registers this action through a pointer to a virtual method, so the close button and
// the back key both arrive here first. The base call must stay, since it guards against a second
// close and removes the popup.
void SettingLayer::closeBtnTouchUpInside(engine::Ref* sender, engine::Control::EventType event) {
    PopupLayer::closeBtnTouchUpInside(sender, event);
}

}  // namespace vantorelle
