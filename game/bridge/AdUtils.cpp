/*
 * Forwards each ad request to the host method of the same purpose and ignores whether the call
 * succeeded; only the banner height is worked out here, from the director's sizes.
 */
#include "game/bridge/AdUtils.h"

#include "engine/director/Director.h"
#include "game/bridge/HostCalls.h"

namespace vantorelle {

void AdUtils::bannerLoad(bool, float) {
    host::call(host::kBannerLoad);
}

void AdUtils::bannerRemove() {
    host::call(host::kBannerRemove);
}

void AdUtils::bannerHide() {
    host::call(host::kBannerHide);
}

void AdUtils::bannerShow() {
    host::call(host::kBannerShow);
}

float AdUtils::bannerHeight() {
    const engine::Director& director = engine::Director::getInstance();
    const float frameWidth = director.getFrameSize().width;
    // Written as a negated test so that a NaN width also gives 0, as does zero, which would
    // otherwise be divided by.
    if (!(frameWidth > 0)) {
        return 0;
    }
    // The window in pixels: the visible design width at the art's content scale.
    const float windowWidth = director.getVisibleSize().width * director.getContentScaleFactor();
    // A visible width of 768 at content scale 2 in a 1536-wide frame gives 100 x (1536 / 1536) =
    // 100.
    return 100 * (windowWidth / frameWidth);
}

void AdUtils::interstitialLoad() {
    host::call(host::kInterstitialLoad);
}

void AdUtils::interstitialShow() {
    host::call(host::kInterstitialShow);
}

void AdUtils::nativeLoad() {
    host::call(host::kNativeLoad);
}

void AdUtils::nativeRemove() {
    host::call(host::kNativeRemove);
}

bool AdUtils::nativeAdShown() {
    return host::callForText(host::kNativeAdShown) == "1";
}

}  // namespace vantorelle
