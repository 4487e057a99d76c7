#pragma once

#include "engine/ui/Control.h"
#include "game/ui/PopupLayer.h"

namespace vantorelle {

class GameScene;

// The level-complete popup, added by the play scene to itself when the level is solved. When it
// enters it records the pass with the play scene's level and whole seconds, shows this play's
// time and the level's best (with a "New" badge for a record) and offers Home, Retry, Next and
// a share of the result. It moves up to leave room for the host's native ad below it. It has
// no close button: it stays until one of Home, Retry or Next replaces the scene.
class GamePassLayer : public PopupLayer {
public:
    static constexpr float kHeight = 844;
    // How far the panel moves up for the native ad.
    static constexpr float kAdRoom = 200;
    // Node names, for code and tests that look for the parts.
    static constexpr const char* kNowCaptionName = "GamePassNowCaption";
    static constexpr const char* kNowTimeName = "GamePassNowTime";
    static constexpr const char* kBestTimeName = "GamePassBestTime";
    static constexpr const char* kBestCaptionName = "GamePassBestCaption";
    static constexpr const char* kRecordBadgeName = "GamePassRecordBadge";
    static constexpr const char* kHomeButtonName = "GamePassHome";
    static constexpr const char* kRetryButtonName = "GamePassRetry";
    static constexpr const char* kNextButtonName = "GamePassNext";
    static constexpr const char* kShareButtonName = "GamePassShare";

    static GamePassLayer* create();
    using PopupLayer::init;
    bool init() override;

    // Records the pass and builds the content, once; a parent that is not a play scene gets
    // nothing recorded and the popup takes itself away.
    void onEnter() override;

    void homeBtnTouchUpInside(engine::Ref* sender, engine::Control::EventType event);
    void retryBtnTouchUpInside(engine::Ref* sender, engine::Control::EventType event);
    void nextBtnTouchUpInside(engine::Ref* sender, engine::Control::EventType event);
    void shareBtnTouchUpInside(engine::Ref* sender, engine::Control::EventType event);

    // The play that was recorded: the level index and its whole seconds (-1 and 0 before).
    int getLevelIndex() const { return level_; }
    long getSeconds() const { return seconds_; }

private:
    void recordAndBuild(const GameScene& scene);
    void buildTimes(long previous);
    void buildButtons();
    // One scene change per popup: a second tap in the same frame does not start another.
    bool beginLeaving();

    int level_ = -1;
    long seconds_ = 0;
    bool built_ = false;
    bool leaving_ = false;
};

}  // namespace vantorelle
