/*
 * Checks the two loading screens: an overlay laid on a running scene, and a loading scene that
 * runs by itself. Both wait for a short delay and then call a prepare step, which builds the next
 * scene and hands it over with setNextScene. From the overlay the way leads through a loading
 * scene to the built one. The tests count the touches and keys that get past a screen, and step
 * the clock to both sides of each delay.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/RefPtr.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventKeyboard.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTouch.h"
#include "engine/nodes/Scene.h"
#include "game/app/LoadingLayer.h"
#include "game/app/LoadingScene.h"
#include "tests/game/app/ShellFixture.h"

namespace {

using engine::KeyCode;
using engine::Scene;
using engine::Vec2;
using vantorelle::LoadingLayer;
using vantorelle::LoadingScene;

// A raw key code stands beside Back and Menu to show that blocking is not limited to those two.
const std::vector<KeyCode> kKeys{KeyCode::Back, KeyCode::Menu, static_cast<KeyCode>(65)};

// A running scene that records what reaches it: every touch began and every key.
class Below {
public:
    // The scene is run last, when both listeners are in place. They capture this object, so it
    // must stay alive while its scene can receive input.
    explicit Below(engine::test::HeadlessDriver& driver) : scene_(Scene::create()) {
        scene_->setTag(1);
        engine::EventDispatcher& dispatcher = driver.director().getEventDispatcher();
        auto* touches = engine::EventListenerTouchOneByOne::create();
        // Returning true claims the touch, as a real button below the overlay would.
        touches->onTouchBegan = [this](engine::Touch*, engine::Event*) {
            ++touches_;
            return true;
        };
        dispatcher.addEventListenerWithSceneGraphPriority(touches, scene_);
        auto* keys = engine::EventListenerKeyboard::create();
        // Press and release share one counter, so a single pressKey that gets through adds 2.
        keys->onKeyPressed = [this](KeyCode, engine::Event*) { ++keys_; };
        keys->onKeyReleased = [this](KeyCode, engine::Event*) { ++keys_; };
        dispatcher.addEventListenerWithSceneGraphPriority(keys, scene_);
        driver.run(scene_);
    }

    Scene* scene() const { return scene_; }
    int touches() const { return touches_; }
    int keys() const { return keys_; }

private:
    Scene* scene_;
    int touches_ = 0;
    int keys_ = 0;
};

class LoadingScreensTest : public shell_test::ShellTest {
protected:
    void SetUp() override {
        start(engine::Size(1080, 1920));
        loadResources();
    }

    // An overlay on the running scene whose step builds a scene tagged `tag` (or none).
    LoadingLayer* overlay(Scene* onto, bool buildsScene, Scene** built) {
        // The step is set before the layer is added, because the delay counts from the moment the
        // layer enters. It writes through the caller's pointer, which must therefore outlive the
        // step, and it refers to the layer by plain pointer, so it adds no reference to it.
        // Without a scene to build, setNextScene is never called.
        LoadingLayer* layer = LoadingLayer::create();
        layer->setPrepareStep([layer, buildsScene, built] {
            if (buildsScene) {
                *built = Scene::create();
                (*built)->setTag(7);
                layer->setNextScene(*built);
            }
        });
        onto->addChild(layer, LoadingLayer::kZOrder);
        return layer;
    }
};

TEST_F(LoadingScreensTest, OverlaySwallowsTouchesAndKeysThenHandsOverThroughALoadingScene) {
    Below below(driver());
    Scene* built = nullptr;
    overlay(below.scene(), true, &built);
    // One tap at the middle of the 768 x 1366 design and one near a corner, to show that the
    // overlay covers more than its picture.
    driver().tap(Vec2(384, 683));
    driver().tap(Vec2(10, 10));
    for (KeyCode key : kKeys) {
        driver().pressKey(key);
    }
    EXPECT_EQ(below.touches(), 0);
    EXPECT_EQ(below.keys(), 0);

    // 0.1 s after the overlay entered: the next scene is built, a loading scene takes over.
    driver().advance(0.05);
    EXPECT_EQ(built, nullptr);
    EXPECT_EQ(driver().scene(), below.scene());
    // 0.05 + 0.07 = 0.12 s since the overlay entered, just past its delay. The loading scene that
    // takes over then waits for a delay of its own, which is why the built scene is not yet
    // running 0.05 s later.
    driver().advance(0.07);
    ASSERT_NE(built, nullptr);
    ASSERT_NE(dynamic_cast<LoadingScene*>(driver().scene()), nullptr);
    // The prepared scene outlives the frames in between (the pool drained several times).
    driver().advance(0.05);
    EXPECT_NE(dynamic_cast<LoadingScene*>(driver().scene()), nullptr);
    EXPECT_EQ(built->getTag(), 7);
    driver().advance(0.1);
    EXPECT_EQ(driver().scene(), built);
    EXPECT_EQ(built->getTag(), 7);
}

TEST_F(LoadingScreensTest, OverlayWhoseStepBuildsNothingGivesTheSceneBack) {
    Below below(driver());
    Scene* built = nullptr;
    // Kept here to look at after the scene has let it go.
    const engine::RefPtr<LoadingLayer> layer(overlay(below.scene(), false, &built));
    driver().advance(0.2);
    EXPECT_EQ(driver().scene(), below.scene());
    EXPECT_EQ(layer->getParent(), nullptr);
    driver().advance(1);
    driver().tap(Vec2(384, 683));
    driver().pressKey(KeyCode::Back);
    // One tap and one key pressed and released now reach the scene, so the overlay took its
    // listeners with it.
    EXPECT_EQ(below.touches(), 1);
    EXPECT_EQ(below.keys(), 2);
}

TEST_F(LoadingScreensTest, LoadingSceneStopsEveryKey) {
    // A listener after the scene graph, as a service's global listener would be.
    int heard = 0;
    auto* global = engine::EventListenerKeyboard::create();
    global->onKeyPressed = [&heard](KeyCode, engine::Event*) { ++heard; };
    global->onKeyReleased = [&heard](KeyCode, engine::Event*) { ++heard; };
    driver().director().getEventDispatcher().addEventListenerWithFixedPriority(global, 1);

    LoadingScene* loading = LoadingScene::create();
    bool prepared = false;
    loading->setPrepareStep([loading, &prepared] {
        prepared = true;
        loading->setNextScene(Scene::create());
    });
    driver().run(loading);
    for (KeyCode key : kKeys) {
        driver().pressKey(key);
    }
    EXPECT_EQ(heard, 0);
    // The keys were sent before any time passed, so the silence belongs to the loading scene and
    // not to the one that follows.
    EXPECT_FALSE(prepared);
    driver().advance(0.2);
    EXPECT_TRUE(prepared);
    EXPECT_EQ(dynamic_cast<LoadingScene*>(driver().scene()), nullptr);
    driver().pressKey(KeyCode::Back);
    // The same listener hears press and release once the loading scene is gone, which proves that
    // it was working all along.
    EXPECT_EQ(heard, 2);
}

TEST_F(LoadingScreensTest, LoadingSceneWithoutAStepStaysInsteadOfFailing) {
    LoadingScene* loading = LoadingScene::create();
    driver().run(loading);
    driver().advance(0.5);
    // With no step there is no next scene, and well past the delay the same object must still be
    // running.
    EXPECT_EQ(driver().scene(), loading);
}

}  // namespace
