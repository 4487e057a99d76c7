package com.vantorelle.game;

/**
 * The host utility class the game calls through JNI: every static method it relies on, with its
 * exact name and signature. This host has no store, share sheet or ad network: the store page,
 * shares, clipboard texts and ad requests are written to the log, and rewarded videos are
 * simulated. Called on the game's thread.
 */
public final class RoDevaz {
    private static volatile String mobileId = "";
    private static volatile SimulatedVideos videos;

    private RoDevaz() {}

    static void attach(String deviceId, SimulatedVideos simulated) {
        mobileId = deviceId;
        videos = simulated;
    }

    // Device and sharing services.

    public static String getMobileId() {
        return mobileId;
    }

    public static String getVersion() {
        return BuildInfo.VERSION;
    }

    public static void skipMarket() {
        HostLog.line("skipMarket", BuildInfo.STORE_PAGE);
    }

    public static void setClipboard(String text) {
        HostLog.line("setClipboard", text);
    }

    public static void appShare(String text) {
        HostLog.line("appShare", text);
    }

    // Rewarded videos.

    public static void videoLoad() {
        SimulatedVideos v = videos;
        if (v != null) {
            v.load();
        }
    }

    public static String videoIsReady() {
        SimulatedVideos v = videos;
        return v != null ? v.isReady() : "0";
    }

    public static void videoShow() {
        SimulatedVideos v = videos;
        if (v != null) {
            v.show();
        }
    }

    // Ads: no network here.

    public static void bannerLoad() {
        HostLog.line("bannerLoad");
    }

    public static void bannerRemove() {
        HostLog.line("bannerRemove");
    }

    public static void bannerHide() {
        HostLog.line("bannerHide");
    }

    public static void bannerShow() {
        HostLog.line("bannerShow");
    }

    public static void interstitialLoad() {
        HostLog.line("interstitialLoad");
    }

    public static void interstitialShow() {
        HostLog.line("interstitialShow");
    }

    public static void nativeLoad() {
        HostLog.line("nativeLoad");
    }

    public static void nativeRemove() {
        HostLog.line("nativeRemove");
    }

    /** Whether a native ad will show below the level-complete popup: never, without a network. */
    public static String nativeAdShown() {
        return "0";
    }
}
