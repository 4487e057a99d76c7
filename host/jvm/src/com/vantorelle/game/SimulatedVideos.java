package com.vantorelle.game;

import java.util.concurrent.Executors;
import java.util.concurrent.ScheduledExecutorService;
import java.util.concurrent.TimeUnit;

/**
 * Rewarded videos as a phone's ad network plays them, simulated on a thread of the host's own (not
 * the game's): videoLoad makes one ready after the load delay and reports videoReady; videoShow
 * plays the ready one for its length and then reports videoReward. One video at a time; a load
 * asked for while one plays starts when it ends.
 */
final class SimulatedVideos {
    private enum State { IDLE, LOADING, READY, PLAYING }

    private final AppActivity activity;
    private final boolean enabled;
    private final long loadMillis;
    private final long lengthMillis;
    private final ScheduledExecutorService thread =
            Executors.newSingleThreadScheduledExecutor(runnable -> {
                Thread t = new Thread(runnable, "host-videos");
                t.setDaemon(true);
                return t;
            });
    private State state = State.IDLE;
    private boolean loadWhenDone;

    SimulatedVideos(AppActivity activity, boolean enabled, long loadMillis, long lengthMillis) {
        this.activity = activity;
        this.enabled = enabled;
        this.loadMillis = loadMillis;
        this.lengthMillis = lengthMillis;
    }

    synchronized void load() {
        if (!enabled) {
            return;
        }
        if (state == State.PLAYING) {
            loadWhenDone = true;
            return;
        }
        if (state != State.IDLE) {
            return;
        }
        state = State.LOADING;
        thread.schedule(this::becomeReady, loadMillis, TimeUnit.MILLISECONDS);
    }

    synchronized String isReady() {
        return enabled && state == State.READY ? "1" : "0";
    }

    synchronized void show() {
        if (!enabled || state != State.READY) {
            return;
        }
        state = State.PLAYING;
        HostLog.line("videoShow", "playing for " + lengthMillis + " ms");
        thread.schedule(this::finishPlaying, lengthMillis, TimeUnit.MILLISECONDS);
    }

    void stop() {
        thread.shutdownNow();
    }

    private void becomeReady() {
        synchronized (this) {
            if (state != State.LOADING) {
                return;
            }
            state = State.READY;
        }
        HostLog.line("videoReady", "on " + Thread.currentThread().getName());
        activity.videoReady();
    }

    private void finishPlaying() {
        boolean loadAgain;
        synchronized (this) {
            state = State.IDLE;
            loadAgain = loadWhenDone;
            loadWhenDone = false;
        }
        HostLog.line("videoReward", "on " + Thread.currentThread().getName());
        activity.videoReward();
        if (loadAgain) {
            load();
        }
    }
}
