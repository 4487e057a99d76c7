#pragma once

#include <cstdint>

#include "game/bridge/VideoAdsDelegate.h"
#include "game/ui/PopupLayer.h"

namespace vantorelle {

// The fast pass: a popup over the level map that skips the current level for a rewarded video.
// Confirm plays a video when one is ready (a toast says so otherwise); the reward records the
// level as passed and rebuilds the map through a loading scene. It hears videos from the end of
// its entering until its exit starts, and only those shown with its own tag. No close button:
// the back key does nothing, Cancel closes it.
class FastPassLayer : public PopupLayer, public VideoAdsDelegate {
public:
    static constexpr std::int32_t kVideoTag = 3;
    static constexpr float kPanelHeight = 714;
    static constexpr const char* kConfirmButtonName = "FastPassConfirm";
    static constexpr const char* kCancelButtonName = "FastPassCancel";

    static FastPassLayer* create();
    using PopupLayer::init;
    bool init() override;

    void confirmBtnTouchUpInside(engine::Ref* sender, engine::Control::EventType event);
    void onCompleted(std::int32_t result, std::int32_t tag) override;

    void onEnterTransitionFinished() override;
    void onExitTransitionStarted() override;
};

}  // namespace vantorelle
