/*
 * Checks how WbAdsVideoDelegate passes its ready and completed callbacks on to the listeners
 * registered through VideoAds, and which tag a completed callback carries. Recording listeners
 * write into a log owned by the fixture, and the tests compare that log with the calls they
 * expect. One parameterised fixture runs the same walk tests for both callbacks, and a plain one
 * covers the tag that show() leaves behind for later rewards. The listener set lives in a
 * singleton, so both fixtures destroy it after a test and registrations do not carry over.
 */
#include <array>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RecordingDelegate.h"
#include "engine/host/HostRegistry.h"
#include "game/bridge/VideoAds.h"
#include "game/bridge/WbAdsVideoDelegate.h"

using vantorelle::VideoAds;
using vantorelle::WbAdsVideoDelegate;
using vantorelle::test::RecordingDelegate;
using vantorelle::test::VideoCall;

namespace {

enum class Dispatch { Ready, Completed };

using Delegates = std::array<RecordingDelegate, 4>;

// Four listeners in one array, so their addresses (the dispatch order) are a, b, c, d.
class VideoDispatch : public testing::TestWithParam<Dispatch> {
protected:
    // The array default-constructs its listeners, so the log is attached here, before a test
    // registers one of them.
    void SetUp() override {
        for (auto& delegate : delegates_) {
            delegate.setLog(&log_);
        }
    }
    // The registered pointers lead into this fixture's own array, so the singleton that was given
    // them goes before the array does.
    void TearDown() override {
        WbAdsVideoDelegate::destroyInstance();
        engine::HostRegistry::destroyInstance();
    }

    RecordingDelegate* at(int index) { return &delegates_[index]; }

    // Puts both callbacks behind one call, so the walk tests run unchanged for either parameter.
    void dispatch() {
        if (GetParam() == Dispatch::Ready) {
            WbAdsVideoDelegate::getInstance()->onReady();
        } else {
            WbAdsVideoDelegate::getInstance()->onCompleted();
        }
    }

    // The listeners called, in order, by one dispatch.
    std::vector<int> walk() {
        // Keeps the calls of an earlier walk, or of a test's setup, out of this result.
        log_.clear();
        dispatch();
        std::vector<int> called;
        for (const VideoCall& call : log_) {
            // Pointer subtraction turns the logged listener back into its index, so a call of
            // &d[2] gives 2. This holds because the tests of this fixture register no listeners
            // but elements of delegates_.
            called.push_back(static_cast<int>(static_cast<const RecordingDelegate*>(call.delegate) -
                                              delegates_.data()));
        }
        return called;
    }

    Delegates delegates_;
    std::vector<VideoCall> log_;
};

// One way to change the listener set from inside a callback, with the indices expected from the
// walk in which it happens and from the one after it.
struct ChangeCase {
    const char* name;
    // What the listeners do during the first walk.
    std::function<void(Delegates&)> arrange;
    // Stays {0, 1, 2} throughout the table: a walk in progress calls the set as it was at the
    // start, even a listener removed before its turn.
    std::vector<int> firstWalk;
    // The changed set, walked again with the callbacks taken off.
    std::vector<int> secondWalk;
};

// Registered are a, b, c (indices 0 to 2); d (3) waits outside.
const ChangeCase kChangeCases[] = {
    {"ListenerRemovesItself",
     [](Delegates& d) { d[1].whenCalled = [&d] { VideoAds::removeDelegate(&d[1]); }; },
     {0, 1, 2},
     {0, 2}},
    {"FirstRemovesALaterOne",
     [](Delegates& d) { d[0].whenCalled = [&d] { VideoAds::removeDelegate(&d[2]); }; },
     {0, 1, 2},
     {0, 1}},
    {"LastRemovesAnEarlierOne",
     [](Delegates& d) { d[2].whenCalled = [&d] { VideoAds::removeDelegate(&d[0]); }; },
     {0, 1, 2},
     {1, 2}},
    {"ListenerAddsAnother",
     [](Delegates& d) { d[0].whenCalled = [&d] { VideoAds::addDelegate(&d[3]); }; },
     {0, 1, 2},
     {0, 1, 2, 3}},
    {"ListenerRemovesEveryone",
     [](Delegates& d) {
         d[1].whenCalled = [&d] {
             // Covers the listener that is running, c whose turn is still to come, and d, which
             // was not registered at all.
             for (auto& delegate : d) {
                 VideoAds::removeDelegate(&delegate);
             }
         };
     },
     {0, 1, 2},
     {}},
};

TEST_P(VideoDispatch, WalksACopySoListenersMayChangeTheSet) {
    for (const ChangeCase& change : kChangeCases) {
        SCOPED_TRACE(change.name);
        // Drops the set left by the case before. Without this, d from ListenerAddsAnother would
        // turn up in the first walk of ListenerRemovesEveryone.
        WbAdsVideoDelegate::destroyInstance();
        for (auto& delegate : delegates_) {
            delegate.whenCalled = nullptr;
        }
        // Registered out of address order: the walk is still by address.
        VideoAds::addDelegate(at(2));
        VideoAds::addDelegate(at(0));
        VideoAds::addDelegate(at(1));
        change.arrange(delegates_);
        EXPECT_EQ(walk(), change.firstWalk);
        // The second walk has to show the set as the first one left it, so the actions come off
        // before they can run again.
        for (auto& delegate : delegates_) {
            delegate.whenCalled = nullptr;
        }
        EXPECT_EQ(walk(), change.secondWalk);
    }
}

// A second add of the same listener gives no second call, and a second remove of one already gone
// leaves the set empty.
TEST_P(VideoDispatch, CallsEachListenerOnceAndIgnoresNull) {
    VideoAds::addDelegate(at(1));
    VideoAds::addDelegate(at(1));
    VideoAds::addDelegate(nullptr);
    EXPECT_EQ(walk(), (std::vector<int>{1}));
    VideoAds::removeDelegate(at(1));
    VideoAds::removeDelegate(at(1));
    EXPECT_EQ(walk(), (std::vector<int>{}));
}

// The generator gives readable test names that end in /Ready or /Completed instead of an index.
INSTANTIATE_TEST_SUITE_P(Both, VideoDispatch, testing::Values(Dispatch::Ready, Dispatch::Completed),
                         [](const testing::TestParamInfo<Dispatch>& param) {
                             return param.param == Dispatch::Ready ? "Ready" : "Completed";
                         });

class VideoTags : public testing::Test {
protected:
    void SetUp() override { VideoAds::addDelegate(&delegate_); }
    void TearDown() override {
        WbAdsVideoDelegate::destroyInstance();
        engine::HostRegistry::destroyInstance();
    }

    std::vector<VideoCall> log_;
    // Members are destroyed in reverse order, so the log outlives the listener that points to it.
    RecordingDelegate delegate_{&log_};
};

TEST_F(VideoTags, RewardBeforeAnyShowReportsTagZero) {
    WbAdsVideoDelegate::getInstance()->onCompleted();
    EXPECT_EQ(log_, (std::vector<VideoCall>{{&delegate_, "completed", 0, 0}}));
}

TEST_F(VideoTags, ShowRemembersTheTagEvenWithoutAHost) {
    // The fixture sets up no host, so this passes only if keeping the tag does not depend on one.
    VideoAds::show(2);
    WbAdsVideoDelegate::getInstance()->onCompleted();
    EXPECT_EQ(log_, (std::vector<VideoCall>{{&delegate_, "completed", 0, 2}}));
}

// One tag is kept, not a queue: 3 overwrites 1. A reward does not use it up either, so the second
// one reports 3 again.
TEST_F(VideoTags, SecondShowBeforeTheRewardWinsForBothRewards) {
    VideoAds::show(1);
    VideoAds::show(3);
    WbAdsVideoDelegate::getInstance()->onCompleted();
    WbAdsVideoDelegate::getInstance()->onCompleted();
    EXPECT_EQ(log_, (std::vector<VideoCall>{{&delegate_, "completed", 0, 3},
                                            {&delegate_, "completed", 0, 3}}));
}

}  // namespace
