#pragma once

namespace vantorelle {

// Banner, interstitial and native ads: the host app owns the ad networks, the game only asks.
// Each call is skipped when the host does not have the method. Main thread only.
class AdUtils {
public:
    AdUtils() = delete;

    // Ads are always enabled; there is nothing to buy that removes them on this platform.
    static bool enable() { return true; }
    static void purchase() {}

    // The host places and sizes the banner itself: `show` and `margin` are not passed on.
    static void bannerLoad(bool show, float margin);
    static void bannerRemove();
    static void bannerHide();
    static void bannerShow();
    // The height the play scene keeps free for the banner: 100 x (window width in pixels /
    // frame width in pixels). 0 while the frame has no width.
    static float bannerHeight();

    static void interstitialLoad();
    static void interstitialShow();

    // The level-complete popup's native ad: asked for when it opens, removed when it leaves.
    static void nativeLoad();
    static void nativeRemove();
    // Whether the host shows that ad at all (a phone host with an ad network does; the desktop
    // host does not), so the popup makes room for it only then.
    static bool nativeAdShown();
};

}  // namespace vantorelle
