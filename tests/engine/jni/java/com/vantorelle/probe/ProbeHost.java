package com.vantorelle.probe;

import java.util.concurrent.atomic.AtomicLong;

/** Static methods for the JNI bridge's tests: texts kept and given back, failures, counters. */
public final class ProbeHost {
    private static volatile String last = "";
    private static final AtomicLong CALLS = new AtomicLong();

    private ProbeHost() {}

    public static void take(String text) {
        last = text;
        CALLS.incrementAndGet();
    }

    public static String last() {
        return last;
    }

    /** The last text's UTF-16 length and its code points, as Java sees them: "3 U+6C49 ...". */
    public static String lastCodePoints() {
        StringBuilder out = new StringBuilder(Integer.toString(last.length()));
        last.codePoints().forEach(c -> out.append(String.format(" U+%04X", c)));
        return out.toString();
    }

    /** A surrogate without its pair, which no UTF-8 can hold, between two letters. */
    public static String loneSurrogate() {
        return "a\uD800b";
    }

    public static String answer() {
        CALLS.incrementAndGet();
        return "answer";
    }

    public static long calls() {
        return CALLS.get();
    }

    public static String mix(int i, long j, boolean z, float f, double d) {
        return i + " " + j + " " + z + " " + f + " " + d;
    }

    public static boolean negate(boolean z) {
        return !z;
    }

    public static void fail() {
        throw new IllegalStateException("probe failure");
    }

    public static String failText() {
        throw new UnsupportedOperationException("no text today");
    }

    public static String nothing() {
        return null;
    }

    /** Native code registered by the test: makes `calls` host calls from inside a native method. */
    public static native void callBack(int calls);

    /** Into native code and back, as a Java host runs the game inside a native method. */
    public static void callFromNative(int calls) {
        callBack(calls);
    }

    /** Live threads that native code attached (the bridge names them). */
    public static int attachedThreads() {
        int count = 0;
        for (Thread thread : Thread.getAllStackTraces().keySet()) {
            if (thread.getName().equals("vantorelle-native")) {
                ++count;
            }
        }
        return count;
    }
}
