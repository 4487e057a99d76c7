#include "host/desktop/services/GameClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using vantorelle::desktop::GameClock;
using namespace std::chrono_literals;

TEST(GameClock, RunsJobsWhenTheClockReachesThemInDueThenSchedulingOrder) {
    GameClock clock;
    std::string ran;
    clock.schedule(1s, [&ran] { ran += "b"; });
    clock.schedule(500ms, [&ran] { ran += "a"; });
    clock.schedule(1s, [&ran, &clock] {
        ran += "c";
        // Due at once: still in this advance.
        clock.schedule(0s, [&ran] { ran += "d"; });
    });
    clock.advance(0.499);
    EXPECT_EQ(ran, "");
    clock.advance(0.001);
    EXPECT_EQ(ran, "a");
    // Sixty frames of 1/60 s make the second, despite rounding.
    for (int i = 0; i < 30; ++i) {
        clock.advance(1.0 / 60.0);
    }
    EXPECT_EQ(ran, "abcd");
    EXPECT_TRUE(clock.idle());
}

}  // namespace
