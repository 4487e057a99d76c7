package com.vantorelle.game;

/**
 * Input scripts played against the running game, the desktop host's own script player in a
 * library of its own (libvantorellescript): the same steps, in design coordinates.
 */
final class ScriptRunner {
    private ScriptRunner() {}

    static void load() {
        System.loadLibrary("vantorellescript");
    }

    /**
     * Reads the script and has it played from the game's first frame on; screenshots go to
     * shots, the last frame also to finalShot ("" for none). Null, or what is wrong.
     */
    static native String prepare(String script, String shots, boolean quitAtEnd, String finalShot);

    /** After the run: true when a screenshot could not be written. */
    static native boolean finish();
}
