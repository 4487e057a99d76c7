package com.vantorelle.game;

import java.io.FileDescriptor;
import java.io.FileOutputStream;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;

/**
 * What the host did, one line each on standard output, always in UTF-8 whatever the locale, so
 * shared texts in any script reach a reader intact: "host: appShare 文字".
 */
final class HostLog {
    private static final PrintStream OUT =
            new PrintStream(new FileOutputStream(FileDescriptor.out), true, StandardCharsets.UTF_8);

    private HostLog() {}

    static synchronized void line(String what, String detail) {
        OUT.println(detail == null || detail.isEmpty() ? "host: " + what
                                                       : "host: " + what + " " + detail);
    }

    static void line(String what) {
        line(what, null);
    }
}
