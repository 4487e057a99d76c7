package com.vantorelle.bench;

/** Host methods of the shapes the game calls, doing as little as a host method can. */
public final class BenchHost {
    private static volatile int loads;
    private static volatile String shared = "";

    private BenchHost() {}

    public static void videoLoad() {
        ++loads;
    }

    public static String videoIsReady() {
        return "1";
    }

    public static void appShare(String text) {
        shared = text;
    }
}
