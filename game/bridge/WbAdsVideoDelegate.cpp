#include "game/bridge/WbAdsVideoDelegate.h"

#include "game/bridge/VideoAdsDelegate.h"

namespace vantorelle {

namespace {

WbAdsVideoDelegate* instance = nullptr;

// The host only reports videos that were watched to the end.
constexpr std::int32_t kRewardDue = 0;

}  // namespace

WbAdsVideoDelegate* WbAdsVideoDelegate::getInstance() {
    if (!instance) {
        instance = new WbAdsVideoDelegate();
    }
    return instance;
}

void WbAdsVideoDelegate::destroyInstance() {
    delete instance;
    instance = nullptr;
}

void WbAdsVideoDelegate::addDelegate(VideoAdsDelegate* delegate) {
    if (delegate) {
        delegates_.insert(delegate);
    }
}

void WbAdsVideoDelegate::removeDelegate(VideoAdsDelegate* delegate) {
    delegates_.erase(delegate);
}

bool WbAdsVideoDelegate::hasDelegate(VideoAdsDelegate* delegate) const {
    return delegates_.count(delegate) != 0;
}

void WbAdsVideoDelegate::onReady() {
    // Copies: a callback may change the set or even destroy the registry.
    const std::set<VideoAdsDelegate*> delegates = delegates_;
    for (VideoAdsDelegate* delegate : delegates) {
        delegate->onReady();
    }
}

void WbAdsVideoDelegate::onCompleted() {
    const std::set<VideoAdsDelegate*> delegates = delegates_;
    const std::int32_t tag = lastTag_;
    for (VideoAdsDelegate* delegate : delegates) {
        delegate->onCompleted(kRewardDue, tag);
    }
}

}  // namespace vantorelle
