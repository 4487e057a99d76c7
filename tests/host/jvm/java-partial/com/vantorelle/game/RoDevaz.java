package com.vantorelle.game;

/**
 * A host utility class that falls short: no getVersion, no ad methods, a getMobileId that throws,
 * an appShare that counts what it was given. Stands in for the host's own class in the fallback
 * tests.
 */
public final class RoDevaz {
    private static volatile String shared = "";

    private RoDevaz() {}

    public static String getMobileId() {
        throw new IllegalStateException("no device id on this host");
    }

    public static String videoIsReady() {
        return "1";
    }

    public static void appShare(String text) {
        shared = text;
    }

    public static String lastShared() {
        return shared;
    }
}
