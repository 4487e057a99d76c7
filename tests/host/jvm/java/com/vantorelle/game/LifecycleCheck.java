package com.vantorelle.game;

import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Comparator;
import java.util.concurrent.TimeUnit;
import java.util.stream.Stream;

/**
 * The activity's lifecycle and key entry points, called from a Java thread that is not the game's
 * while the game runs offscreen on this one: pause and resume, the menu key (the settings popup
 * opens), the back key (it closes), the back key again (the map calls ExitByUser and the run
 * ends). Exits 0 when all of it held; prints what did not.
 * Arguments: the resources folder.
 */
public final class LifecycleCheck {
    private LifecycleCheck() {}

    public static void main(String[] args) throws Exception {
        Path data = Files.createTempDirectory("vantorelle-lifecycle");
        int failures = 0;
        try {
            failures = check(args[0], data);
        } finally {
            try (Stream<Path> files = Files.walk(data)) {
                files.sorted(Comparator.reverseOrder()).forEach(path -> path.toFile().delete());
            }
        }
        System.out.println(
                failures == 0 ? "lifecycle: all held" : "lifecycle: " + failures + " failed");
        System.exit(failures == 0 ? 0 : 1);
    }

    private static int check(String resources, Path data) throws Exception {
        System.loadLibrary("vantorelle");
        AppActivity activity = new AppActivity();
        RoDevaz.attach(
                "0123456789abcdef0123456789abcdef", new SimulatedVideos(activity, false, 0, 0));
        int[] failures = {0};
        boolean[] beforeStart = {true};
        Thread host = new Thread(() -> {
            try {
                beforeStart[0] = activity.nativeBack();
                // The run takes posts once its window is up.
                long until = System.nanoTime() + TimeUnit.SECONDS.toNanos(30);
                while (!activity.nativePause()) {
                    if (System.nanoTime() > until) {
                        failures[0] += expect(false, "the game never started");
                        return;
                    }
                    Thread.sleep(20);
                }
                Thread.sleep(300);
                failures[0] += expect(activity.nativeResume(), "resume");
                Thread.sleep(1500);
                failures[0] += expect(activity.nativeMenu(), "menu key");
                Thread.sleep(500);
                failures[0] += expect(activity.nativeBack(), "back key on the popup");
                Thread.sleep(500);
                failures[0] += expect(AppActivity.exitRequests() == 0,
                        "the first back key closes the settings popup, it does not leave");
                failures[0] += expect(activity.nativeBack(), "back key on the map");
            } catch (InterruptedException stopped) {
                Thread.currentThread().interrupt();
            }
        }, "host-lifecycle");
        host.setDaemon(true);
        host.start();
        int code = activity.start(
                resources, data.toString(), 768, 1366, true, 0.5f, 0, "en", "http://127.0.0.1:9/");
        host.join(5000);
        failures[0] += expect(!beforeStart[0], "a key before the start is refused");
        failures[0] += expect(code == 0, "the run's exit code is " + code);
        failures[0] += expect(AppActivity.exitRequests() == 1,
                "the map's back key calls ExitByUser once (" + AppActivity.exitRequests() + ")");
        failures[0] += expect(!activity.nativeStop(), "a stop after the run is refused");
        return failures[0];
    }

    private static int expect(boolean held, String what) {
        if (!held) {
            System.out.println("lifecycle: FAILED " + what);
            return 1;
        }
        return 0;
    }
}
