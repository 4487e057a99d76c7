/*
 * Steps a Scheduler through frames of fixed length and reads from a log which callbacks ran, and
 * in what order. Time moves only when a test calls update, so each expected call is a matter of
 * counting frames. The callbacks write to the log through the fixture's this pointer. Targets are
 * plain addresses that, together with a key, tell timers apart.
 */
#include "engine/scheduler/Scheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using engine::Scheduler;

// A scheduler driven by hand, frame by frame, with a log of what was called.
class SchedulerTest : public ::testing::Test {
protected:
    Scheduler scheduler;
    std::vector<std::string> log;
    int target = 0;  // any address serves as a target
    int otherTarget = 0;

    void frames(int count, float dt = 1.0f / 60) {
        for (int i = 0; i < count; ++i) {
            scheduler.update(dt);
        }
    }
    Scheduler::TimerCallback record(std::string what) {
        return [this, what](float) { log.push_back(what); };
    }
};

TEST_F(SchedulerTest, OnceFiresAfterItsDelayOnly) {
    scheduler.scheduleOnce(&target, "once", record("once"), 1.0f);
    // 59 frames make about 0.983 s, just short of the delay; the sixtieth reaches 1 s, and the
    // timer must fire there in spite of float rounding.
    frames(59);
    EXPECT_TRUE(log.empty());
    frames(1);
    EXPECT_EQ(log, std::vector<std::string>{"once"});
    EXPECT_FALSE(scheduler.isScheduled(&target, "once"));
    frames(120);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(SchedulerTest, RepeatingTimersCountTheirCalls) {
    struct Case {
        const char* what;
        float interval;
        unsigned times;
        float delay;
        int frames;  // at 0.1 s
        std::size_t expectedCalls;
    };
    // Calls follow from frames times 0.1 s: 20 frames are 2 s, so an interval of 0.5 s gives calls
    // at 0.5, 1.0, 1.5 and 2.0. The limited row has 4 s, enough for eight calls, and stops at
    // three. A zero interval means one call per frame.
    const Case cases[] = {
        {"every interval", 0.5f, Scheduler::kForever, -1, 20, 4},
        {"limited", 0.5f, 3, -1, 40, 3},
        {"first after a delay", 1.0f, Scheduler::kForever, 0.2f, 23, 3},  // 0.2, 1.2, 2.2
        {"every frame", 0, Scheduler::kForever, 0, 7, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        scheduler.schedule(&target, "t", record("t"), c.interval, c.times, c.delay);
        frames(c.frames, 0.1f);
        EXPECT_EQ(log.size(), c.expectedCalls);
        scheduler.unschedule(&target, "t");
    }
    // One frame of 0.55 s runs a 0.1 s timer five times.
    log.clear();
    scheduler.schedule(&target, "t", record("t"), 0.1f);
    // Calls fall due at 0.1 to 0.5 s; a sixth would need 0.6 s.
    scheduler.update(0.55f);
    EXPECT_EQ(log.size(), 5u);
}

TEST_F(SchedulerTest, KeysAreUniquePerTarget) {
    scheduler.schedule(&target, "k", record("first"), 0);
    scheduler.schedule(&target, "k", record("second"), 0);  // replaces
    scheduler.schedule(&otherTarget, "k", record("other"), 0);
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"second", "other"}));

    scheduler.unschedule(&target, "k");
    log.clear();
    frames(1);
    EXPECT_EQ(log, std::vector<std::string>{"other"});
}

TEST_F(SchedulerTest, PausedTargetKeepsItsProgress) {
    scheduler.scheduleOnce(&target, "once", record("fired"), 1.0f);
    // Half the delay passes before the pause. The 120 paused frames would cover the other half
    // four times, yet only the 30 after resuming count: 29 leave the timer one short, the next
    // fires it.
    frames(30);
    scheduler.pauseTarget(&target);
    scheduler.schedule(&target, "late", record("late"), 0);  // paused from the start
    frames(120);
    EXPECT_TRUE(log.empty());
    scheduler.resumeTarget(&target);
    frames(29);
    EXPECT_EQ(std::count(log.begin(), log.end(), "late"), 29);
    EXPECT_EQ(std::count(log.begin(), log.end(), "fired"), 0);
    frames(1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "fired"), 1);
}

TEST_F(SchedulerTest, CallbacksMayChangeTheSchedulerSafely) {
    // A timer that cancels itself, one that reschedules its own key, one that adds a timer
    // (which waits for the next frame), and one that cancels everything of another target.
    scheduler.schedule(
        &target, "self-cancel",
        [this](float) {
            log.push_back("self-cancel");
            // No repeat limit was given, so this call alone keeps the timer out of the second
            // frame. The timer is removed while its own callback is still running.
            scheduler.unschedule(&target, "self-cancel");
        },
        0);
    scheduler.schedule(
        &target, "again",
        [this](float) {
            log.push_back("again");
            // Takes over the key of the timer now running; ending the old timer afterwards must
            // not remove the new one.
            scheduler.scheduleOnce(&target, "again", record("again 2"), 0);
        },
        0, 1);
    scheduler.schedule(
        &target, "adder",
        [this](float) {
            log.push_back("adder");
            scheduler.scheduleOnce(&target, "added", record("added"), 0);
        },
        0, 1);
    scheduler.schedule(
        &target, "killer",
        [this](float) {
            log.push_back("killer");
            scheduler.unscheduleAllForTarget(&otherTarget);
        },
        0, 1);
    // Scheduled last, so the killer runs before it in the same frame and it must drop out of a
    // pass already under way.
    scheduler.schedule(&otherTarget, "victim", record("victim"), 0);

    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"self-cancel", "again", "adder", "killer"}));
    log.clear();
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"again 2", "added"}));
    log.clear();
    frames(3);
    EXPECT_TRUE(log.empty());
}

TEST_F(SchedulerTest, UpdatesRunAfterTimersInPriorityOrder) {
    scheduler.scheduleUpdate(&target, 5, [this](float) { log.push_back("late update"); });
    // Scheduled second but with the lower number, so it runs first.
    scheduler.scheduleUpdate(&otherTarget, -1, [this](float) { log.push_back("early update"); });
    scheduler.schedule(&target, "timer", record("timer"), 0);
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"timer", "early update", "late update"}));

    scheduler.unscheduleUpdate(&otherTarget);
    EXPECT_FALSE(scheduler.isUpdateScheduled(&otherTarget));
    log.clear();
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"timer", "late update"}));
}

}  // namespace
