/*
 * Passes device and sharing requests to the host app and works out the margins for tall screens.
 * Requests for text replace a missing answer with a fallback, while the others ignore the outcome.
 * Services this platform lacks answer false or do nothing, so shared game code can call them
 * without a platform check. The margins follow from the frame size, read anew on each call.
 */
#include <string>
#include <utility>

#include "engine/director/Director.h"
#include "game/bridge/HostCalls.h"
#include "game/common/CommonUtils.h"
#include "vantorelle/BuildSettings.h"

namespace vantorelle {

namespace {

constexpr const char* kUnknownVersion = "1.0";
constexpr double kTallRatio = 1.8;
constexpr double kTallRatioPortrait = 0.55;
constexpr float kTallMarginTop = 90;

}  // namespace

bool CommonUtils::rateUs() {
    host::call(host::kSkipMarket);
    return true;
}

std::string CommonUtils::getAppVersion() {
    return host::callForText(host::kGetVersion).value_or(kUnknownVersion);
}

std::string CommonUtils::getDeviceUID() {
    return host::callForText(host::kGetMobileId).value_or(std::string());
}

std::string CommonUtils::getDeviceName() {
    return {};
}

void CommonUtils::copyToPasteboard(std::string text) {
    host::call(host::kSetClipboard, text);
}

void CommonUtils::share(engine::Vec2, std::string text, std::function<void()>, bool) {
    // The link follows the text with no separator, so a caller wanting a space or line break must
    // end the text with it.
    host::call(host::kAppShare, std::move(text) + settings::kShareLink);
}

bool CommonUtils::canShareToApp() {
    return false;
}

bool CommonUtils::canFeedback() {
    return false;
}

void CommonUtils::feedback() {}

bool CommonUtils::appInstalledRegist() {
    return false;
}

bool CommonUtils::needRateUs() {
    return false;
}

bool CommonUtils::newVersionNeedShare() {
    return false;
}

void CommonUtils::newVersionShared() {}

void CommonUtils::scheduleLocalNotification() {}

void CommonUtils::scheduleLocalNotificationOnce(std::string, std::string, int) {}

void CommonUtils::cancelLocalNotification(std::string) {}

bool CommonUtils::designiPhoneX() {
    const engine::Size& frame = engine::Director::getInstance().getFrameSize();
    // Written as "not greater than zero" so that an undefined size is caught too, before the
    // division.
    if (!(frame.width > 0) || !(frame.height > 0)) {
        return false;
    }
    const double ratio = static_cast<double>(frame.width) / static_cast<double>(frame.height);
    // 2340 x 1080 gives 2.17 and 1080 x 2340 gives 0.46, both tall; 1920 x 1080 gives 1.78 and
    // 1080 x 1920 gives 0.56, both not.
    return ratio > kTallRatio || ratio < kTallRatioPortrait;
}

float CommonUtils::designMarginTop() {
    return designiPhoneX() ? kTallMarginTop : 0;
}

// Same value as designMarginTop, so a change there moves both.
float CommonUtils::designMarginTopCompact() {
    return designMarginTop();
}

float CommonUtils::designMarginBottom() {
    return 0;
}

}  // namespace vantorelle
