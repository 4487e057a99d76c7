#pragma once

#include <cstdint>
#include <set>

namespace vantorelle {

class VideoAdsDelegate;

// The rewarded-video registry: the listeners, ordered by address and not owned, and the tag of
// the last VideoAds::show. The host's "videoReady" and "videoReward" end up in onReady and
// onCompleted on the main thread. Main thread only.
class WbAdsVideoDelegate {
public:
    // Created empty on first use.
    static WbAdsVideoDelegate* getInstance();
    static void destroyInstance();

    // Null is ignored; adding twice keeps one entry.
    void addDelegate(VideoAdsDelegate* delegate);
    void removeDelegate(VideoAdsDelegate* delegate);
    bool hasDelegate(VideoAdsDelegate* delegate) const;

    void setLastTag(std::int32_t tag) { lastTag_ = tag; }
    std::int32_t getLastTag() const { return lastTag_; }

    // Both walk a copy of the listeners in address order, so a listener may add or remove
    // listeners (itself included) from its callback: one removed during the walk is still called
    // if it was not reached yet, one added is called from the next dispatch on.
    void onReady();
    // onCompleted(0, last tag) on every listener: a reward reported by the host is always earned.
    void onCompleted();

private:
    WbAdsVideoDelegate() = default;

    std::set<VideoAdsDelegate*> delegates_;
    std::int32_t lastTag_ = 0;
};

}  // namespace vantorelle
