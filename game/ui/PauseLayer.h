#pragma once

#include "engine/ui/Control.h"
#include "game/ui/PopupLayer.h"

namespace vantorelle {

class GameScene;

// The pause popup of the play scene: Home, Retry and Help, and the music and sound switches.
// The play scene stops its timer, sets the close callback that restarts it and adds the popup
// to itself; Home and Retry replace the scene without closing the popup.
class PauseLayer : public PopupLayer {
public:
    static constexpr float kHeight = 558;
    // Node names, for code and tests that look for the parts.
    static constexpr const char* kHomeButtonName = "PauseHome";
    static constexpr const char* kRetryButtonName = "PauseRetry";
    static constexpr const char* kHelpButtonName = "PauseHelp";
    static constexpr const char* kMusicSwitchName = "PauseMusicSwitch";
    static constexpr const char* kSoundSwitchName = "PauseSoundSwitch";

    static PauseLayer* create();
    using PopupLayer::init;
    bool init() override;

    void homeBtnTouchUpInside(engine::Ref* sender, engine::Control::EventType event);
    // Leaves no save of the abandoned play behind: the level starts afresh.
    void retryBtnTouchUpInside(engine::Ref* sender, engine::Control::EventType event);
    void helpBtnTouchUpInside(engine::Ref* sender, engine::Control::EventType event);
    void musicSwitchValueChange(engine::Ref* sender, engine::Control::EventType event);
    void soundSwitchValueChange(engine::Ref* sender, engine::Control::EventType event);

private:
    void buildButtons();
    void buildSwitches();
    // The play scene under the popup, or null when the popup lies elsewhere.
    GameScene* playScene() const;

    // A scene change is under way: further taps start no other.
    bool leaving_ = false;
};

}  // namespace vantorelle
