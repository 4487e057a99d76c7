#pragma once

#include <cstdint>
#include <functional>

#include "engine/ui/Control.h"
#include "game/ui/PopupLayer.h"

namespace vantorelle {

// The rate prompt the level map tries to open every time it starts to show. The construction
// decides whether one is due and fails when it is not: every tenth map entry within an app
// version, at most three times per version, never within a day of the player's last answer,
// and only where the platform wants rating prompts. The state lives in the info "Base".
class NeedRateLayer : public PopupLayer {
public:
    static constexpr float kHeight = 694;
    static constexpr int kPromptEvery = 10;
    static constexpr int kMaxCount = 30;
    static constexpr std::int64_t kQuietSeconds = 86400;
    // "version|count": how many map entries were counted for that app version.
    static constexpr const char* kCountKey = "B5AE3C23-D36F-43BA-8BA4-4151C4D9CDFF";
    // Unix seconds of the last answer to a prompt.
    static constexpr const char* kCloseTimeKey = "CC33146E-4DB4-4BC3-ABE3-5509A83C4613";
    static constexpr const char* kRateButtonName = "NeedRateButton";

    // Whether the platform wants rating prompts: CommonUtils::needRateUs unless replaced (tests
    // and other platforms). An empty check restores it.
    static void setNeedRateCheck(std::function<bool()> check);
    // Unix seconds now: the system clock unless replaced (tests). An empty clock restores it.
    static void setClock(std::function<std::int64_t()> clock);

    // Null when no prompt is due (the map entry is still counted).
    static NeedRateLayer* create();
    using PopupLayer::init;
    bool init() override;

    // Opens the store page, then closes the prompt as an answer (see closeBtnTouchUpInside).
    void rateBtnTouchUpInside(engine::Ref* sender, engine::Control::EventType event);
    // Stores this prompt's count and the time, so the next prompt is 10 entries and a day away.
    void closeBtnTouchUpInside(engine::Ref* sender, engine::Control::EventType event) override;

    int getRateCount() const { return rateCount_; }

private:
    // Whether this map entry brings a prompt; counts the entry.
    bool isPromptDue();
    void buildContent();
    void recordAnswer();

    int rateCount_ = 0;
};

}  // namespace vantorelle
