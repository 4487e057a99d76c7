/*
 * Follows rewarded videos from load to show to reward through VideoAds, with a real desktop host
 * behind it and a delegate that logs each report. Readiness changes in the host as soon as the
 * work is done, while the delegate hears of it only when the driver advances a frame, so the tests
 * check the two separately. One test runs on the game's clock, which moves by advanceGameClock()
 * alone; the others leave the default clock in place with short or very long durations.
 */
#include <chrono>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "HostFixture.h"
#include "game/bridge/VideoAds.h"
#include "tests/game/bridge/RecordingDelegate.h"

using vantorelle::VideoAds;
using vantorelle::test::DesktopHost;
using vantorelle::test::RecordingDelegate;
using vantorelle::test::VideoCall;

namespace {

class DesktopVideos : public DesktopHost {
protected:
    void SetUp() override { VideoAds::addDelegate(&delegate_); }

    // Declared before delegate_, which keeps a pointer to it: the log is built first and destroyed
    // last.
    std::vector<VideoCall> log_;
    RecordingDelegate delegate_{&log_};
};

TEST_F(DesktopVideos, LoadThenShowReportsReadyAndTheRewardOnTheMainThread) {
    start();
    std::vector<std::pair<double, double>> countdown;
    // The handler belongs to the running services, so it can be set only after start().
    services_->setVideoProgressHandler(
        [&countdown](double remaining, double total) { countdown.emplace_back(remaining, total); });
    EXPECT_FALSE(VideoAds::isReady());

    VideoAds::load();
    // This waits for the host's work and not for the main thread: the video is ready while its
    // report is still queued.
    services_->waitUntilIdle();
    EXPECT_TRUE(VideoAds::isReady());
    EXPECT_TRUE(log_.empty()) << "reports wait for the frame";
    driver_.advanceFrames(1);
    EXPECT_EQ(log_, (std::vector<VideoCall>{{&delegate_, "ready"}}));

    log_.clear();
    VideoAds::show(3);
    EXPECT_FALSE(VideoAds::isReady()) << "the ready video is playing";
    services_->waitUntilIdle();
    EXPECT_TRUE(log_.empty());
    driver_.advanceFrames(1);
    EXPECT_EQ(log_, (std::vector<VideoCall>{{&delegate_, "completed", 0, 3}}));
    EXPECT_FALSE(VideoAds::isReady()) << "a watched video is used up";

    // 30 ms in steps of 10 ms: 0.03, 0.02, 0.01 left, then the end.
    ASSERT_EQ(countdown.size(), 4u);
    for (std::size_t i = 0; i < countdown.size(); ++i) {
        EXPECT_NEAR(countdown[i].first, 0.03 - 0.01 * static_cast<double>(i), 1e-9);
        EXPECT_NEAR(countdown[i].second, 0.03, 1e-9);
    }
}

// On the game's clock nothing moves but the clock: a video loads and plays in game time, and
// the countdown comes at once, on the main thread, as the clock passes each step.
TEST_F(DesktopVideos, OnTheGameClockLoadingAndPlayingTakeGameTimeOnly) {
    auto given = options();
    given.videos.gameClock = true;
    // Half a second to load, then two seconds of play with a countdown step at each whole second.
    given.videos.loadDelay = std::chrono::milliseconds(500);
    given.videos.duration = std::chrono::seconds(2);
    given.videos.progressStep = std::chrono::seconds(1);
    start(std::move(given));
    std::vector<double> countdown;
    services_->setVideoProgressHandler(
        [&countdown](double remaining, double) { countdown.push_back(remaining); });

    VideoAds::load();
    services_->waitUntilIdle();  // the host thread has nothing to do with it
    EXPECT_FALSE(VideoAds::isReady());
    services_->advanceGameClock(0.4);
    EXPECT_FALSE(VideoAds::isReady());
    // 0.4 + 0.1 reaches the load delay of 0.5 s exactly, and that is enough to be ready.
    services_->advanceGameClock(0.1);
    EXPECT_TRUE(VideoAds::isReady());
    driver_.advanceFrames(1);
    EXPECT_EQ(log_, (std::vector<VideoCall>{{&delegate_, "ready"}}));

    log_.clear();
    VideoAds::show(2);
    EXPECT_TRUE(services_->isVideoPlaying());
    // An advance of zero moves no time but delivers the first countdown value, the full 2 s.
    services_->advanceGameClock(0);
    EXPECT_EQ(countdown, std::vector<double>{2});
    // After 1.5 s only the step at 1 s has been passed. The handler gets that step's value, 1, and
    // not the 0.5 s really left.
    services_->advanceGameClock(1.5);
    EXPECT_EQ(countdown, (std::vector<double>{2, 1}));
    driver_.advanceFrames(1);
    EXPECT_TRUE(log_.empty()) << "still playing";
    // 1.5 + 0.5 completes the 2 s: the last step reports 0 and playing ends in the same call, with
    // the reward left for the next frame.
    services_->advanceGameClock(0.5);
    EXPECT_EQ(countdown, (std::vector<double>{2, 1, 0}));
    EXPECT_FALSE(services_->isVideoPlaying());
    driver_.advanceFrames(1);
    EXPECT_EQ(log_, (std::vector<VideoCall>{{&delegate_, "completed", 0, 2}}));
}

TEST_F(DesktopVideos, ShowWithoutAReadyVideoDoesNothing) {
    start();
    VideoAds::show(1);
    settle();
    EXPECT_TRUE(log_.empty());
}

TEST_F(DesktopVideos, ALoadAskedForWhilePlayingIsReadyAfterTheReward) {
    start();
    VideoAds::load();
    settle();
    log_.clear();
    VideoAds::show(2);
    // The first video is in use, so this asks for a second one. Its "ready" must not overtake the
    // reward of the first.
    VideoAds::load();
    settle();
    EXPECT_EQ(log_,
              (std::vector<VideoCall>{{&delegate_, "completed", 0, 2}, {&delegate_, "ready"}}));
    EXPECT_TRUE(VideoAds::isReady());
}

TEST_F(DesktopVideos, RepeatedLoadsMakeOneVideo) {
    start();
    VideoAds::load();
    VideoAds::load();
    settle();
    // The second load comes before the first has settled, this third one when a video is already
    // waiting; neither may add another report.
    VideoAds::load();
    settle();
    EXPECT_EQ(log_, (std::vector<VideoCall>{{&delegate_, "ready"}}));
}

TEST_F(DesktopVideos, SwitchedOffNoVideoIsEverReady) {
    auto given = options();
    given.videos.enabled = false;
    start(std::move(given));
    // Loading is still accepted with videos switched off; it just never leads to a ready video or
    // a report.
    VideoAds::load();
    settle();
    EXPECT_FALSE(VideoAds::isReady());
    VideoAds::show(1);
    settle();
    EXPECT_TRUE(log_.empty());
}

TEST_F(DesktopVideos, ShutdownDuringAVideoJoinsAtOnceAndReportsNothing) {
    auto given = options();
    // An hour of play with a step each minute: a shutdown that waited for the end, or even for the
    // next step, would visibly hang the test.
    given.videos.duration = std::chrono::hours(1);
    given.videos.progressStep = std::chrono::minutes(1);
    start(std::move(given));
    int ticks = 0;
    services_->setVideoProgressHandler([&ticks](double, double) { ++ticks; });
    VideoAds::load();
    settle();
    log_.clear();
    VideoAds::show(1);
    services_.reset();  // must not wait for the hour
    // Frames after the shutdown give work still queued for the main thread its chance to run, so
    // silence here means it was dropped and not merely late.
    driver_.advanceFrames(2);
    EXPECT_TRUE(log_.empty());
    EXPECT_EQ(ticks, 0) << "countdown work queued before shutdown finds the window's hook gone";
    EXPECT_FALSE(VideoAds::isReady()) << "no host left to answer";
}

}  // namespace
