/*
 * Calls the native callbacks from a second thread and checks that listeners hear of them on the
 * director's next frame. A call passes through the director's queue to the registered delegate,
 * which writes it to the log. Threads are joined before the log is read, so an empty log is no
 * accident of timing.
 */
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "RecordingDelegate.h"
#include "engine/host/HostRegistry.h"
#include "game/bridge/NativeCallbacks.h"
#include "game/bridge/VideoAds.h"
#include "game/bridge/WbAdsVideoDelegate.h"
#include "tests/support/HeadlessDriver.h"

using vantorelle::VideoAds;
using vantorelle::WbAdsVideoDelegate;
using vantorelle::test::RecordingDelegate;
using vantorelle::test::VideoCall;

namespace {

class NativeCallbacks : public testing::Test {
protected:
    void SetUp() override { VideoAds::addDelegate(&delegate_); }
    // The delegate registry goes first, while the listener it points to still exists.
    void TearDown() override {
        WbAdsVideoDelegate::destroyInstance();
        engine::HostRegistry::destroyInstance();
    }

    engine::test::HeadlessDriver driver_;
    std::vector<VideoCall> log_;
    // Declared after the log because it takes the log's address, and so it is also destroyed
    // before it.
    RecordingDelegate delegate_{&log_};
};

TEST_F(NativeCallbacks, HostThreadCallsRunOnTheNextFrameInOrder) {
    VideoAds::show(2);
    std::thread host([] {
        vantorelle::nativeVideoReward();
        vantorelle::nativeBannerReady();
        vantorelle::nativeVideoReady();
        vantorelle::nativeVideoReward();
    });
    host.join();
    EXPECT_TRUE(log_.empty()) << "nothing runs on the host's thread";

    driver_.advanceFrames(1);
    // Four calls leave three entries: the banner's is not passed on to video listeners.
    EXPECT_EQ(log_, (std::vector<VideoCall>{{&delegate_, "completed", 0, 2},
                                            {&delegate_, "ready"},
                                            {&delegate_, "completed", 0, 2}}));
    driver_.advanceFrames(1);
    EXPECT_EQ(log_.size(), 3u);
}

TEST_F(NativeCallbacks, ARewardUsesTheTagOfTheShowBeforeTheFrame) {
    VideoAds::show(1);
    std::thread([] { vantorelle::nativeVideoReward(); }).join();
    VideoAds::show(3);
    driver_.advanceFrames(1);
    // The tag is looked up when the frame runs, not when the reward is posted, so 3 replaces 1.
    EXPECT_EQ(log_, (std::vector<VideoCall>{{&delegate_, "completed", 0, 3}}));
}

TEST_F(NativeCallbacks, ARewardForAListenerGoneBeforeTheFrameReachesNoOne) {
    std::thread([] { vantorelle::nativeVideoReward(); }).join();
    VideoAds::removeDelegate(&delegate_);
    driver_.advanceFrames(1);
    EXPECT_TRUE(log_.empty());
}

TEST_F(NativeCallbacks, WorkWaitsWhileTheFrameLoopIsStopped) {
    driver_.director().stopAnimation();
    std::thread([] { vantorelle::nativeVideoReady(); }).join();
    // Frames requested while the loop is stopped neither run the queued work nor lose it.
    driver_.advanceFrames(3);
    EXPECT_TRUE(log_.empty());
    driver_.director().startAnimation();
    driver_.advanceFrames(1);
    EXPECT_EQ(log_, (std::vector<VideoCall>{{&delegate_, "ready"}}));
}

}  // namespace
