package com.vantorelle.game;

/**
 * The host activity: its native methods are the game library's JNI entry points, and ExitByUser
 * is what the game calls to leave (the level map's back key). On a phone this would be the
 * platform's activity; here one object stands for it while the game runs on the thread that
 * called start.
 */
public class AppActivity {
    private static volatile AppActivity running;
    private static final java.util.concurrent.atomic.AtomicInteger EXIT_REQUESTS =
            new java.util.concurrent.atomic.AtomicInteger();

    /** A banner finished loading. Any thread. */
    public native void bannerReady();

    /** A rewarded video became ready. Any thread. */
    public native void videoReady();

    /** A rewarded video was watched to the end: the reward is due. Any thread. */
    public native void videoReward();

    /**
     * Runs the game on the calling thread until it ends: the frame in pixels, offscreen or in a
     * window of frame x windowScale, at most maxFrames frames (0: no limit), language "en", "zh"
     * or "" (the system's), serverUrl "" for the build's. Returns the exit code.
     */
    private native int nativeStart(String resources, String data, int width, int height,
            boolean offscreen, float windowScale, long maxFrames, String language,
            String serverUrl);

    /** The app goes to the background, and comes back. Any thread; false when no game runs. */
    public native boolean nativePause();

    public native boolean nativeResume();

    /** The back and menu keys, pressed and released. Any thread. */
    public native boolean nativeBack();

    public native boolean nativeMenu();

    /** Ends the run after the frame in progress. Any thread. */
    public native boolean nativeStop();

    int start(String resources, String data, int width, int height, boolean offscreen,
            float windowScale, long maxFrames, String language, String serverUrl) {
        running = this;
        try {
            return nativeStart(resources, data, width, height, offscreen, windowScale, maxFrames,
                    language, serverUrl);
        } finally {
            running = null;
        }
    }

    /** How often the game asked to leave in this process. */
    static int exitRequests() {
        return EXIT_REQUESTS.get();
    }

    /** Leave the app: the run ends. Called by the game on its thread. */
    public static void ExitByUser() {
        HostLog.line("ExitByUser", "on " + Thread.currentThread().getName());
        EXIT_REQUESTS.incrementAndGet();
        AppActivity activity = running;
        if (activity != null) {
            activity.nativeStop();
        }
    }
}
