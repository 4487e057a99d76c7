package com.vantorelle.game;

import java.util.ArrayList;
import java.util.Comparator;
import java.util.List;
import java.util.PriorityQueue;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;

/**
 * Rewarded videos as a phone's ad network plays them: videoLoad makes one ready after the load
 * delay and reports videoReady; videoShow plays the ready one for its length and then reports
 * videoReward. One video at a time; a load asked for while one plays starts when it ends.
 *
 * <p>They run on the game's clock, which the game's thread moves with every frame it runs (also
 * the frames of the cover in the background): offscreen, where a frame is 1/60 s of game time,
 * a script that waits for a video repeats exactly however fast the machine draws. The reports
 * still come from a thread of the host's own (host-videos), as an ad network's do; the clock
 * waits for each, so the game's next frame sees it.
 */
final class SimulatedVideos {
    private enum State { IDLE, LOADING, READY, PLAYING }

    // Sums of frame intervals drift by a few ulps; a job due within this is due.
    private static final double SLACK = 1e-9;

    private record Job(double due, long order, Runnable work) {}

    private final AppActivity activity;
    private final boolean enabled;
    private final double loadSeconds;
    private final double lengthSeconds;
    private final ExecutorService thread = Executors.newSingleThreadExecutor(runnable -> {
        Thread t = new Thread(runnable, "host-videos");
        t.setDaemon(true);
        return t;
    });
    // Due first, then in the order scheduled.
    private final PriorityQueue<Job> jobs =
            new PriorityQueue<>(Comparator.comparingDouble(Job::due).thenComparingLong(Job::order));
    private long scheduled;
    private double now;
    private double playingUntil;
    private State state = State.IDLE;
    private boolean loadWhenDone;

    SimulatedVideos(
            AppActivity activity, boolean enabled, double loadSeconds, double lengthSeconds) {
        this.activity = activity;
        this.enabled = enabled;
        this.loadSeconds = loadSeconds;
        this.lengthSeconds = lengthSeconds;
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
        schedule(loadSeconds, this::becomeReady);
    }

    synchronized String isReady() {
        return enabled && state == State.READY ? "1" : "0";
    }

    synchronized void show() {
        if (!enabled || state != State.READY) {
            return;
        }
        state = State.PLAYING;
        playingUntil = now + lengthSeconds;
        HostLog.line("videoShow", "playing for " + Math.round(lengthSeconds * 1000) + " ms");
        schedule(lengthSeconds, this::finishPlaying);
    }

    /**
     * Moves the clock on by seconds of game time and has the host thread report what fell due,
     * in order, before returning. The seconds left of the video playing, 0 when none plays.
     * The game's thread.
     */
    double advance(double seconds) {
        synchronized (this) {
            if (seconds > 0) {
                now += seconds;
            }
        }
        for (List<Runnable> due = takeDue(); !due.isEmpty(); due = takeDue()) {
            for (Runnable work : due) {
                try {
                    thread.submit(work).get();
                } catch (ExecutionException failed) {
                    throw new IllegalStateException("a video report failed", failed.getCause());
                } catch (InterruptedException interrupted) {
                    Thread.currentThread().interrupt();
                    return 0;
                }
            }
        }
        synchronized (this) {
            return state == State.PLAYING ? Math.max(0, playingUntil - now) : 0;
        }
    }

    void stop() {
        thread.shutdownNow();
    }

    private void schedule(double delay, Runnable work) {
        jobs.add(new Job(now + delay, scheduled++, work));
    }

    private synchronized List<Runnable> takeDue() {
        List<Runnable> due = new ArrayList<>();
        while (!jobs.isEmpty() && jobs.peek().due <= now + SLACK) {
            due.add(jobs.poll().work);
        }
        return due;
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
