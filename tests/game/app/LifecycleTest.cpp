/*
 * Moves the application between background and foreground and checks how sounds, the frame loop
 * and the main thread's queue behave together. Background reports come through the input router or
 * straight to the application. Work posted from a second thread waits in the director's queue
 * until a frame runs, and video rewards take that same way before they reach a delegate.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/audio/SoundPlayer.h"
#include "engine/director/Director.h"
#include "engine/events/EventCustom.h"
#include "engine/events/EventDispatcher.h"
#include "engine/platform/InputRouter.h"
#include "engine/storage/FileUtils.h"
#include "game/app/GameApp.h"
#include "game/bridge/NativeCallbacks.h"
#include "game/bridge/VideoAdsDelegate.h"
#include "game/bridge/WbAdsVideoDelegate.h"
#include "game/common/AudioEngine.h"
#include "tests/game/app/ShellFixture.h"

namespace {

using engine::InputEvent;
using engine::SoundPlayer;
using engine::SoundState;
using vantorelle::AudioEngine;
using vantorelle::GameApp;

class LifecycleTest : public shell_test::ShellTest {
protected:
    void SetUp() override { start(engine::Size(1080, 1920)); }
    // The sound player lives for the whole suite, so sounds still playing here would carry over
    // into the next test.
    void TearDown() override {
        AudioEngine::stopAllEffects();
        AudioEngine::stopBackgroundMusic(false);
    }
};

// What the running scene sees when the background event arrives.
struct Sighting {
    SoundState music;
    SoundState effect;
    bool animating;
};

TEST_F(LifecycleTest, BackgroundEventComesOncePerChangeAfterTheSoundsPause) {
    GameApp& app = launch();
    SoundPlayer* player = SoundPlayer::getInstance();
    AudioEngine::playBackgroundMusic("bgm", 0.2f);
    const engine::EffectId loop = player->playEffect(
        engine::FileUtils::getInstance()->fullPathForFilename("click.mp3"), true);
    ASSERT_EQ(player->getMusicState(), SoundState::Playing);
    ASSERT_EQ(player->getEffectState(loop), SoundState::Playing);

    std::vector<Sighting> sightings;
    engine::Director& director = driver().director();
    // The states are copied inside the listener because a check after the call could not show the
    // order: at the moment of the event both sounds must already be paused and the director
    // stopped.
    director.getEventDispatcher().addCustomEventListener(
        GameApp::kEnterBackgroundEvent, [&](engine::EventCustom*) {
            sightings.push_back({player->getMusicState(), player->getEffectState(loop),
                                 engine::Director::getInstance().isAnimating()});
        });
    // The window's events go through the router to the application, as in the running game.
    engine::InputRouter router({[&app] { app.applicationDidEnterBackground(); },
                                [&app] { app.applicationWillEnterForeground(); }, [] {}});
    auto send = [&router](InputEvent::Type type) {
        InputEvent event;
        event.type = type;
        router.handle(event);
    };

    send(InputEvent::Type::Background);
    send(InputEvent::Type::Background);
    // The application itself also takes a repeated report as one change.
    app.applicationDidEnterBackground();
    // Three reports, two through the router and one direct, must add up to one sighting. The
    // assertion stops the test here because the first element is read next.
    ASSERT_EQ(sightings.size(), 1u);
    EXPECT_EQ(sightings[0].music, SoundState::Paused);
    EXPECT_EQ(sightings[0].effect, SoundState::Paused);
    EXPECT_FALSE(sightings[0].animating);

    // Returning to the foreground undoes all three changes and must not raise the background event
    // itself.
    send(InputEvent::Type::Foreground);
    EXPECT_TRUE(director.isAnimating());
    EXPECT_EQ(player->getMusicState(), SoundState::Playing);
    EXPECT_EQ(player->getEffectState(loop), SoundState::Playing);
    EXPECT_EQ(sightings.size(), 1u);

    // A new background report after a foreground one counts again, so the filter for repeats is
    // reset by each return.
    send(InputEvent::Type::Background);
    EXPECT_EQ(sightings.size(), 2u);
    player->stopEffect(loop);
}

TEST_F(LifecycleTest, NoFrameRunsInTheBackgroundAndQueuedCallbacksWaitForTheForeground) {
    GameApp& app = launch();
    app.applicationDidEnterBackground();
    // Taken after the application went to the background, so the equal count below means that none
    // of the five requested frames was run.
    const unsigned long long frames = driver().director().getTotalFrames();
    bool ran = false;
    std::thread host(
        [&ran] { engine::Director::peekInstance()->performOnMainThread([&ran] { ran = true; }); });
    // Joining first makes sure that the work has been queued, so finding it not yet run is no
    // matter of timing.
    host.join();
    driver().advanceFrames(5);
    EXPECT_EQ(driver().director().getTotalFrames(), frames);
    EXPECT_FALSE(ran);
    app.applicationWillEnterForeground();
    driver().advanceFrames(1);
    EXPECT_TRUE(ran);
}

// Records each reward with the thread it came on and the markers queued around it.
class Recorder final : public vantorelle::VideoAdsDelegate {
public:
    explicit Recorder(std::vector<std::string>& log) : log_(log) {}
    void onCompleted(std::int32_t result, std::int32_t tag) override {
        log_.push_back("completed " + std::to_string(result) + " " + std::to_string(tag) +
                       (std::this_thread::get_id() == main_ ? " main" : " other"));
    }
    void onReady() override { log_.push_back("ready"); }

private:
    std::vector<std::string>& log_;
    // Holds the thread that constructs the recorder, so a recorder has to be made on the main
    // thread for the " main" suffix to be true.
    std::thread::id main_ = std::this_thread::get_id();
};

TEST_F(LifecycleTest, RewardsFromTheHostThreadArriveOnTheMainThreadInOrder) {
    std::vector<std::string> log;
    Recorder recorder(log);
    vantorelle::WbAdsVideoDelegate* registry = vantorelle::WbAdsVideoDelegate::getInstance();
    registry->addDelegate(&recorder);
    // This tag is what each reward must carry: "completed 0 2 main" is result 0 with tag 2.
    registry->setLastTag(2);

    std::thread host([&log] {
        vantorelle::nativeVideoReady();
        vantorelle::nativeVideoReward();
        // Posted straight to the director between two rewards. Its place in the log shows that the
        // callbacks share one queue with other work and keep the order of posting.
        engine::Director::peekInstance()->performOnMainThread([&log] { log.push_back("between"); });
        vantorelle::nativeVideoReward();
    });
    host.join();
    EXPECT_TRUE(log.empty());
    driver().advanceFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"ready", "completed 0 2 main", "between",
                                             "completed 0 2 main"}));
    // Further frames must add nothing, since queued work runs once.
    driver().advanceFrames(3);
    EXPECT_EQ(log.size(), 4u);
    // The recorder is a local object known to the registry by its address, so it is removed before
    // it goes out of scope.
    registry->removeDelegate(&recorder);
    vantorelle::WbAdsVideoDelegate::destroyInstance();
}

}  // namespace
