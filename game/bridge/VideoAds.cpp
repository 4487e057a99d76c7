/*
 * Splits rewarded videos between two partners: listeners and the tag go to the shared registry,
 * while loading, readiness and playing go to the host.
 */
#include "game/bridge/VideoAds.h"

#include "game/bridge/HostCalls.h"
#include "game/bridge/WbAdsVideoDelegate.h"

namespace vantorelle {

void VideoAds::addDelegate(VideoAdsDelegate* delegate) {
    WbAdsVideoDelegate::getInstance()->addDelegate(delegate);
}

void VideoAds::removeDelegate(VideoAdsDelegate* delegate) {
    WbAdsVideoDelegate::getInstance()->removeDelegate(delegate);
}

void VideoAds::load() {
    host::call(host::kVideoLoad);
}

bool VideoAds::isReady() {
    return host::callForText(host::kVideoIsReady) == "1";
}

void VideoAds::show(std::int32_t tag) {
    // The host's reward report carries no tag, so the registry must already hold it when
    // onCompleted runs.
    WbAdsVideoDelegate::getInstance()->setLastTag(tag);
    host::call(host::kVideoShow);
}

}  // namespace vantorelle
