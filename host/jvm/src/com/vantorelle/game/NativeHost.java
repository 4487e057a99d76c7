package com.vantorelle.game;

/**
 * The host's native side (libvantorellehost), the desktop host's own parts on the game's
 * thread: keys and clicks played as the touches a finger would make, the rewarded video's cover
 * and the game clock that moves the videos, and input scripts played against the running game
 * (the same steps, in design coordinates).
 */
final class NativeHost {
    private NativeHost() {}

    static void load() {
        System.loadLibrary("vantorellehost");
    }

    /**
     * Readies it for the next run: videos advanced by the game's frames; the script (""
     * for none) played from the game's first frame on, its screenshots in shots and the last
     * frame also in finalShot ("" for none). Null, or what is wrong with the script.
     */
    static native String prepare(SimulatedVideos videos, String script, String shots,
            boolean quitAtEnd, String finalShot);

    /** After the run: true when a screenshot could not be written. */
    static native boolean finish();
}
