/*
 * Runs a scene change in two stages, so that the loading picture is up before the next scene is
 * built. Finishing the entering transition schedules doLoading, which calls the step; the step
 * answers through setNextScene, and the stored scene goes to the director. The step must therefore
 * call setNextScene before it returns, since the result is checked right after it.
 */
#include "game/app/LoadingScene.h"

#include <utility>

#include "engine/core/Create.h"
#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/drawing/Sprite.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/nodes/LayerColor.h"
#include "game/app/LoadingPicture.h"

namespace vantorelle {

LoadingScene* LoadingScene::create() {
    return engine::createAutoreleased<LoadingScene>();
}

bool LoadingScene::init() {
    if (!Scene::init()) {
        return false;
    }
    // The grey goes in first so that the picture added next is drawn over it.
    addChild(
        engine::LayerColor::create(engine::Color4B(kLoadingGrey, kLoadingGrey, kLoadingGrey, 255)));
    if (engine::Sprite* picture = createLoadingPicture(getContentSize())) {
        addChild(picture);
    }
    // No key does anything while the next scene is being built.
    auto* keys = engine::EventListenerKeyboard::create();
    keys->onKeyPressed = [](engine::KeyCode, engine::Event* event) { event->stopPropagation(); };
    keys->onKeyReleased = [](engine::KeyCode, engine::Event* event) { event->stopPropagation(); };
    engine::Director::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(
        keys, this);
    return true;
}

void LoadingScene::onEnterTransitionFinished() {
    Scene::onEnterTransitionFinished();
    scheduleOnce([this](float elapsed) { doLoading(elapsed); }, kPrepareDelay, kLoadingKey);
}

void LoadingScene::doLoading(float elapsed) {
    (void)elapsed;
    if (prepareStep_) {
        prepareStep_();
    } else {
        engine::logError("LoadingScene: no preparation step was set");
    }
    // The scene is checked, not the step: one set directly with setNextScene is still followed
    // when there was no step.
    if (!nextScene_) {
        engine::logError("LoadingScene: the preparation step built no scene");
        return;
    }
    engine::Director::getInstance().replaceScene(nextScene_.get());
    // The director holds the scene now; what the step kept alive (a LoadingLayer's prepared
    // scene) is given back here.
    nextScene_.reset();
    prepareStep_ = nullptr;
}

}  // namespace vantorelle
