#pragma once

#include <functional>

#include "engine/ui/Control.h"
#include "game/ui/PopupLayer.h"

namespace vantorelle {

// The settings popup of the level map: Share, Rate, Help and, where the platform has it,
// Feedback in one row, and the music and sound switches in another; below them the two clue
// aids, each a row of its own, for which the popup is taller.
class SettingLayer : public PopupLayer {
public:
    static constexpr int kAidRows = 2;
    static constexpr float kAidRowHeight = 90;
    static constexpr float kAidsHeight = kAidRows * kAidRowHeight;
    static constexpr float kHeight = 558 + kAidsHeight;
    static constexpr float kButtonWidth = 80;
    static constexpr float kMaxMargin = 44;
    // Node names, for code and tests that look for the parts.
    static constexpr const char* kShareButtonName = "SettingShare";
    static constexpr const char* kRateButtonName = "SettingRate";
    static constexpr const char* kHelpButtonName = "SettingHelp";
    static constexpr const char* kFeedbackButtonName = "SettingFeedback";
    static constexpr const char* kMusicSwitchName = "SettingMusicSwitch";
    static constexpr const char* kSoundSwitchName = "SettingSoundSwitch";
    static constexpr const char* kFinishedCluesSwitchName = "SettingFinishedCluesSwitch";
    static constexpr const char* kMarkShapesSwitchName = "SettingMarkShapesSwitch";

    // Whether the Feedback button is offered; CommonUtils::canFeedback unless replaced (tests
    // and other platforms). An empty check restores it.
    static void setFeedbackCheck(std::function<bool()> check);

    // The button row for `buttons` buttons across the panel: the gap between buttons, the centre
    // of button `index`, and the side margin of the switch row.
    static float buttonGap(int buttons);
    static float buttonCentre(int buttons, int index);
    static float switchMargin(int buttons);

    static SettingLayer* create();
    using PopupLayer::init;
    bool init() override;

    void shareBtnTouchUpInside(engine::Ref* sender, engine::Control::EventType event);
    void rateBtnTouchUpInside(engine::Ref* sender, engine::Control::EventType event);
    void helpBtnTouchUpInside(engine::Ref* sender, engine::Control::EventType event);
    void feedbackBtnTouchUpInside(engine::Ref* sender, engine::Control::EventType event);
    void musicSwitchValueChange(engine::Ref* sender, engine::Control::EventType event);
    void soundSwitchValueChange(engine::Ref* sender, engine::Control::EventType event);
    void finishedCluesSwitchValueChange(engine::Ref* sender, engine::Control::EventType event);
    void markShapesSwitchValueChange(engine::Ref* sender, engine::Control::EventType event);
    // The base close action, unchanged.
    void closeBtnTouchUpInside(engine::Ref* sender, engine::Control::EventType event) override;

private:
    // Returns the number of buttons laid out.
    int buildButtons();
    void buildSwitches(float margin);
    void buildAidSwitches(float margin);
};

}  // namespace vantorelle
