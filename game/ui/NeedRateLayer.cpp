#include "game/ui/NeedRateLayer.h"

#include <charconv>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/Create.h"
#include "engine/drawing/Label.h"
#include "engine/drawing/Sprite.h"
#include "engine/ui/ControlButton.h"
#include "game/common/CommonUtils.h"
#include "game/progress/InfoNames.h"
#include "game/progress/InfoUtils.h"
#include "game/ui/GamePassLayerParts.h"

namespace vantorelle {

namespace {

using engine::Vec2;

constexpr float kW = PopupLayer::kPanelWidth;
constexpr float kThanksSize = 39;

std::function<bool()>& needRateCheck() {
    static std::function<bool()> check;
    return check;
}

std::function<std::int64_t()>& clock() {
    static std::function<std::int64_t()> now;
    return now;
}

bool needRate() {
    return needRateCheck() ? needRateCheck()() : CommonUtils::needRateUs();
}

std::int64_t now() {
    return clock() ? clock()() : static_cast<std::int64_t>(std::time(nullptr));
}

// The whole text as a decimal number; nothing for anything else (empty, junk, out of range).
template <typename T>
std::optional<T> decimal(std::string_view text) {
    T value{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

std::string countText(const std::string& version, int count) {
    return version + "|" + std::to_string(count);
}

}  // namespace

void NeedRateLayer::setNeedRateCheck(std::function<bool()> check) {
    needRateCheck() = std::move(check);
}

void NeedRateLayer::setClock(std::function<std::int64_t()> clockSource) {
    clock() = std::move(clockSource);
}

NeedRateLayer* NeedRateLayer::create() {
    return engine::createAutoreleased<NeedRateLayer>();
}

bool NeedRateLayer::init() {
    // Where the platform wants no prompts nothing is counted or written.
    if (!needRate() ||
        !PopupLayer::init(popup_parts::localized("NeedRate"), kHeight, true, false)) {
        return false;
    }
    if (!isPromptDue()) {
        return false;
    }
    buildContent();
    return true;
}

bool NeedRateLayer::isPromptDue() {
    InfoUtils* infos = InfoUtils::getInstance();
    const std::string version = CommonUtils::getAppVersion();

    // Counting starts again with every app version; anything unreadable counts as not started.
    rateCount_ = 0;
    const std::string stored = infos->stringForKey(info::kBase, kCountKey);
    if (const std::size_t bar = stored.find('|'); bar != std::string::npos) {
        if (std::string_view(stored).substr(0, bar) == version) {
            const int count = decimal<int>(std::string_view(stored).substr(bar + 1)).value_or(0);
            rateCount_ = count > 0 ? count : 0;
        }
    }
    if (rateCount_ >= kMaxCount) {
        return false;
    }
    ++rateCount_;
    if (rateCount_ % kPromptEvery != 0) {
        infos->setStringForKey(info::kBase, kCountKey, countText(version, rateCount_).c_str());
        return false;
    }
    // Due by count. The count is stored only when the prompt is answered, so an entry turned
    // away by the day's wait reaches the same multiple of 10 again next time.
    const std::optional<std::int64_t> closed =
        decimal<std::int64_t>(infos->stringForKey(info::kBase, kCloseTimeKey));
    // A close time in the future (the clock was set back) counts as within the day.
    return !closed || now() - *closed >= kQuietSeconds;
}

void NeedRateLayer::buildContent() {
    const Vec2 pictureAt(kW / 2, 474);
    if (auto* picture = engine::Sprite::createWithSpriteFrameName("window-rate.png")) {
        picture->setPosition(pictureAt);
        contentPanel_->addChild(picture);
    }
    const struct {
        const char* key;
        float y;
    } thanks[] = {{"NeedRateThanks_1", 359}, {"NeedRateThanks_2", 299}};
    for (const auto& line : thanks) {
        engine::Label* label = popup_parts::label(popup_parts::localized(line.key), kThanksSize,
                                                  popup_parts::kDimText);
        label->setAlignment(engine::TextAlignment::Center);
        label->setPosition(Vec2(pictureAt.x, line.y));
        contentPanel_->addChild(label);
    }
    popup_parts::addDivider(contentPanel_, Vec2(kW / 2, 224));

    engine::ControlButton* rate = popup_parts::choiceButton("HighestRate");
    rate->setName(kRateButtonName);
    rate->addTarget(this, &NeedRateLayer::rateBtnTouchUpInside,
                    engine::Control::EventType::TouchUpInside);
    rate->setPosition(Vec2(kW / 2, 112));
    contentPanel_->addChild(rate);
}

void NeedRateLayer::recordAnswer() {
    // One rewrite, so the count and the time land together.
    InfoUtils::getInstance()->setValuesForKeys(
        info::kBase,
        {{kCloseTimeKey, engine::Variant(CommonUtils::encrypt(std::to_string(now()).c_str()))},
         {kCountKey, engine::Variant(CommonUtils::encrypt(
                         countText(CommonUtils::getAppVersion(), rateCount_).c_str()))}});
}

void NeedRateLayer::closeBtnTouchUpInside(engine::Ref* sender, engine::Control::EventType event) {
    recordAnswer();
    PopupLayer::closeBtnTouchUpInside(sender, event);
}

void NeedRateLayer::rateBtnTouchUpInside(engine::Ref* sender, engine::Control::EventType event) {
    CommonUtils::rateUs();
    // Rating is an answer too: without this the prompt would be due again at the next entry.
    recordAnswer();
    PopupLayer::closeBtnTouchUpInside(sender, event);
}

}  // namespace vantorelle
