#pragma once

#include <cstdint>

namespace vantorelle {

class VideoAdsDelegate;

// Rewarded videos through the host app. A screen registers when its entering transition has
// finished and asks for a video; it unregisters when its exit starts. When the player asks for
// a reward: isReady, then show(tag); the host reports the watched video and every listener gets
// onCompleted(0, tag) on the next frame. Without the host's methods no video is ever ready.
// Main thread only.
class VideoAds {
public:
    VideoAds() = delete;

    static void addDelegate(VideoAdsDelegate* delegate);
    static void removeDelegate(VideoAdsDelegate* delegate);

    // Asks the host to get a video ready ("videoReady" follows).
    static void load();
    // True only when the host answers exactly "1".
    static bool isReady();
    // Remembers the tag for the coming reward, then asks the host to play. A second show before
    // the first reward reports both rewards with the second tag.
    static void show(std::int32_t tag);
};

}  // namespace vantorelle
