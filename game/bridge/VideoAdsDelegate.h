#pragma once

#include <cstdint>

namespace vantorelle {

// The rewarded-video listener: a screen implements it while it is on screen and registers with
// VideoAds::addDelegate. Both calls come on the main thread.
//
// Results: 0 the video was watched and the reward is due; 3 no reward is due (the listener shows
// its tip); anything else only asks for the next video. Tags: 1 hint, 2 check (play scene),
// 3 fast pass; a listener ignores tags that are not its own.
class VideoAdsDelegate {
public:
    // Declared first: implementations rely on this slot order.
    virtual void onCompleted(std::int32_t result, std::int32_t tag) = 0;
    virtual void onReady() {}

protected:
    // The registry never owns or deletes a listener, so no virtual destructor; protected so
    // nobody deletes one through this interface.
    ~VideoAdsDelegate() = default;
};

}  // namespace vantorelle
