/*
 * Drives the director frame by frame without a window and checks what happens in a frame and in
 * which order: scene changes, queued callables, timers, drawing and the pool drain. It also covers
 * stopping the loop, the fixed-height resolution policy, language choice and shutdown. Most tests
 * append words to a log and compare the whole log, so both order and absence are checked.
 * Platforms and renderers are locals lent to the director, so a test has to detach them before it
 * returns.
 */
#include "engine/actions/Actions.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/director/Director.h"
#include "engine/director/Platform.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouch.h"
#include "engine/nodes/Renderer.h"
#include "engine/nodes/Scene.h"
#include "tests/support/HeadlessDriver.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace engine;

// A scene that logs its hooks and its destruction.
class LoggingScene : public Scene {
public:
    // The scene is returned autoreleased, so it goes at the next drain unless something retains
    // it. The log is borrowed and must outlive the scene, whose destructor still writes to it.
    static LoggingScene* create(std::string name, std::vector<std::string>* log) {
        auto* scene = new LoggingScene(std::move(name), log);
        scene->init();
        scene->autorelease();
        return scene;
    }
    ~LoggingScene() override { log_->push_back(name_ + " destroyed"); }
    void onEnter() override {
        // The base hook runs before the entry is logged, so the log shows a hook once the engine's
        // own part of it is done.
        Scene::onEnter();
        log_->push_back(name_ + " enter");
    }
    void onEnterTransitionFinished() override {
        Scene::onEnterTransitionFinished();
        log_->push_back(name_ + " entered");
    }
    void onExitTransitionStarted() override {
        Scene::onExitTransitionStarted();
        log_->push_back(name_ + " exiting");
    }
    void onExit() override {
        Scene::onExit();
        log_->push_back(name_ + " exit");
    }

private:
    LoggingScene(std::string name, std::vector<std::string>* log)
        : name_(std::move(name)), log_(log) {}
    std::string name_;
    std::vector<std::string>* log_;
};

class DirectorTest : public ::testing::Test {
protected:
    // Declared before the driver so that it is destroyed after it: scenes still alive at teardown
    // write their last entries here.
    std::vector<std::string> log;
    // Optional so that a test can end the driver, and the director with it, in the middle of its
    // body.
    std::optional<test::HeadlessDriver> driver{std::in_place};
    Director& director() { return driver->director(); }
};

TEST_F(DirectorTest, ReplacementHappensAtTheNextFrameOldSceneFirst) {
    driver->run(LoggingScene::create("first", &log));
    EXPECT_EQ(log, (std::vector<std::string>{"first enter", "first entered"}));
    // Without this frame the pool would still hold a reference to "first", and its destruction
    // would be logged at the drain, after "third" has entered.
    driver->advanceFrames(1);  // drains the creation's pending release

    log.clear();
    director().replaceScene(LoggingScene::create("second", &log));
    director().replaceScene(LoggingScene::create("third", &log));  // the later request wins
    EXPECT_TRUE(log.empty());
    driver->advanceFrames(1);
    // "second" never enters. Its last reference is the one in the pool, so it goes at the drain
    // that ends the frame, after the scene change is complete.
    EXPECT_EQ(log, (std::vector<std::string>{"first exiting", "first exit", "first destroyed",
                                             "third enter", "third entered", "second destroyed"}));

    log.clear();
    // Neither request changes anything: null is ignored, and so is the scene that is already
    // running.
    director().replaceScene(nullptr);
    director().replaceScene(director().getRunningScene());
    driver->advanceFrames(1);
    EXPECT_TRUE(log.empty());
}

TEST_F(DirectorTest, ReplacingTheSceneDuringATouchIsSafe) {
    Scene* first = LoggingScene::create("first", &log);
    driver->run(first);
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](Touch*, Event*) {
        // The request is made from inside the old scene's own listener. The change waits for the
        // next frame, so that scene is still there to receive the end of the same touch.
        director().replaceScene(LoggingScene::create("second", &log));
        return true;
    };
    listener->onTouchEnded = [&](Touch*, Event*) { log.push_back("first heard the end"); };
    director().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, first);
    // Drains the pool's reference to "first", so that its destruction is logged during the
    // replacement and not after "second" has entered.
    driver->advanceFrames(1);

    log.clear();
    driver->tap(Vec2(10, 10));
    driver->advanceFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"first heard the end", "first exiting", "first exit",
                                             "first destroyed", "second enter", "second entered"}));
}

TEST_F(DirectorTest, FrameRunsQueueTimersUpdatesActionsDrawingThenDrain) {
    struct Probe : Ref {
        std::vector<std::string>* log;
        // The destructor is the marker for the drain, since the pool holds the probe's one
        // reference.
        ~Probe() override { log->push_back("drained"); }
    };
    struct DrawLog : Renderer {
        std::vector<std::string>* log;
        void beginFrame(const Size&) override { log->push_back("draw"); }
    };
    DrawLog renderer;
    renderer.log = &log;
    driver->setRenderer(&renderer);
    Scene* scene = Scene::create();
    driver->run(scene);

    // The steps are registered in a different order from the one expected, with the queued
    // callable last although it runs first. The log therefore shows the director's order and not
    // that of registration.
    scene->scheduleOnce([&](float) { log.push_back("timer"); }, 0, "t");
    struct Updating : Node {
        std::vector<std::string>* log;
        void update(float) override { log->push_back("update"); }
    };
    auto* updating = new Updating();
    updating->log = &log;
    scene->addChild(updating);
    // Gives up the reference from new; the parent's reference keeps the node alive from here on.
    updating->release();
    updating->scheduleUpdate();
    scene->runAction(CallFunc::create([&] { log.push_back("action"); }));
    director().performOnMainThread([&] {
        log.push_back("queued");
        auto* probe = new Probe();
        probe->log = &log;
        probe->autorelease();
    });

    driver->advanceFrames(1);
    EXPECT_EQ(log,
              (std::vector<std::string>{"queued", "timer", "update", "action", "draw", "drained"}));
    // The renderer is a local and the driver outlives it, so it has to be detached before the test
    // returns.
    driver->setRenderer(nullptr);
}

TEST_F(DirectorTest, QueueTakesCallablesFromAnyThreadInOrder) {
    driver->run(Scene::create());
    std::vector<int> ran;
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i) {
            // The index is captured by value because the callable runs long after the loop has
            // moved on. The vector needs no lock: the worker just queues callables, and they run
            // on the main thread.
            director().performOnMainThread([&ran, i] { ran.push_back(i); });
        }
    });
    // Joining first puts all 100 callables in the queue ahead of the one added below.
    worker.join();
    director().performOnMainThread([&] {
        // Queued while the queue runs: waits for the next frame.
        director().performOnMainThread([&ran] { ran.push_back(-1); });
    });
    driver->advanceFrames(1);
    // Exactly 100, not 101: the callable that was queued during this run is still waiting.
    ASSERT_EQ(ran.size(), 100u);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(ran[i], i);
    }
    driver->advanceFrames(1);
    EXPECT_EQ(ran.back(), -1);
}

TEST_F(DirectorTest, StoppedLoopRunsNothingUntilStartedAgain) {
    struct LoopWatcher : Platform {
        std::vector<bool> changes;
        void onAnimationStateChanged(bool animating) override { changes.push_back(animating); }
    };
    LoopWatcher platform;
    director().setPlatform(&platform);
    Scene* scene = Scene::create();
    driver->run(scene);
    int ticks = 0;
    // An interval of 0 ticks once per frame, which makes the tick count a frame count.
    scene->schedule([&](float) { ++ticks; }, "tick", 0);
    bool queued = false;

    director().stopAnimation();
    director().performOnMainThread([&] { queued = true; });
    // A whole second passes while the loop is stopped, enough for many ticks if it were running.
    driver->advance(1);
    EXPECT_EQ(ticks, 0);
    EXPECT_FALSE(queued);

    director().startAnimation();
    driver->advanceFrames(1);
    // One tick, so the stopped second is not made up for afterwards. The callable queued meanwhile
    // was kept, not dropped.
    EXPECT_EQ(ticks, 1);
    EXPECT_TRUE(queued);
    // One report for the stop and one for the start; attaching the platform to a running loop
    // reports nothing.
    EXPECT_EQ(platform.changes, (std::vector<bool>{false, true}));
    director().setPlatform(nullptr);
}

TEST_F(DirectorTest, FixedHeightKeepsTheDesignHeight) {
    struct Case {
        Size design;
        Size frame;
        Size visible;
    };
    // The visible width is the frame width times design height over frame height. For the second
    // row that is 1080 * 1366 / 1920 = 768.375, and for the third 1536 * 1366 / 2048 = 1024.5.
    const Case cases[] = {
        {{768, 1366}, {768, 1366}, {768, 1366}},
        {{768, 1366}, {1080, 1920}, {768.375f, 1366}},
        {{768, 1366}, {1536, 2048}, {1024.5f, 1366}},
        {{768, 1663}, {1125, 2436}, {768.011f, 1663}},
    };
    for (const Case& c : cases) {
        director().setDesignResolutionSize(c.design.width, c.design.height,
                                           ResolutionPolicy::FixedHeight);
        director().setFrameSize(c.frame.width, c.frame.height);
        const Size visible = director().getVisibleSize();
        EXPECT_NEAR(visible.width, c.visible.width, 1e-2) << c.frame.width;
        EXPECT_FLOAT_EQ(visible.height, c.visible.height);
    }
    // Frame pixels (top-left origin) to design points (bottom-left origin).
    director().setDesignResolutionSize(768, 1366, ResolutionPolicy::FixedHeight);
    director().setFrameSize(1536, 2732);
    // The scale is 2732 / 1366 = 2, so x = 200 becomes 100, and the bottom pixel row at y = 2732
    // becomes design y = 0.
    const Vec2 p = director().convertFrameToDesign(Vec2(200, 2732));
    EXPECT_FLOAT_EQ(p.x, 100);
    EXPECT_FLOAT_EQ(p.y, 0);

    director().setFrameSize(-1, 0);  // ignored
    EXPECT_EQ(director().getFrameSize(), Size(1536, 2732));
    director().setContentScaleFactor(2);
    EXPECT_FLOAT_EQ(director().getContentScaleFactor(), 2);
}

TEST_F(DirectorTest, LanguageComesFromOverridePlatformOrLocale) {
    struct Speaking : Platform {
        std::string code;
        std::string getLanguageCode() const override { return code; }
    };
    Speaking platform;
    director().setPlatform(&platform);
    // Clears the override so that the platform's code decides in the loop below.
    director().setLanguageOverride(std::nullopt);
    // Both Chinese codes match although one separates its region with a dash and the other with an
    // underscore and an encoding suffix.
    for (auto [code, expected] :
         {std::pair{"zh-Hans", Language::Chinese}, std::pair{"zh_CN.UTF-8", Language::Chinese},
          std::pair{"en", Language::Other}, std::pair{"ja", Language::Other}}) {
        // Changed between calls on purpose: the director must ask the platform again instead of
        // keeping its first answer.
        platform.code = code;
        EXPECT_EQ(director().getCurrentLanguage(), expected) << code;
    }
    director().setLanguageOverride(Language::Chinese);
    // The platform now disagrees with the override, and the override has to win.
    platform.code = "en";
    EXPECT_EQ(director().getCurrentLanguage(), Language::Chinese);
    director().setPlatform(nullptr);
}

TEST_F(DirectorTest, DestroyingTheDirectorEndsTheSceneCleanly) {
    driver->run(LoggingScene::create("only", &log));
    log.clear();
    // Ending the driver takes the running scene through its exit hooks before destroying it. The
    // log was cleared after the scene entered, so it holds just the shutdown.
    driver.reset();
    EXPECT_EQ(log, (std::vector<std::string>{"only exiting", "only exit", "only destroyed"}));
    EXPECT_EQ(Director::peekInstance(), nullptr);
    EXPECT_EQ(AutoreleasePool::getInstance().size(), 0u);
}

}  // namespace
