#include "game/app/LoadingLayer.h"

#include <utility>

#include "engine/core/Create.h"
#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/drawing/Sprite.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTouch.h"
#include "engine/nodes/Scene.h"
#include "game/app/LoadingPicture.h"
#include "game/app/LoadingScene.h"

namespace vantorelle {

LoadingLayer* LoadingLayer::create() {
    return engine::createAutoreleased<LoadingLayer>();
}

bool LoadingLayer::init() {
    if (!initWithColor(engine::Color4B(kLoadingGrey, kLoadingGrey, kLoadingGrey, 255))) {
        return false;
    }
    if (engine::Sprite* picture = createLoadingPicture(getContentSize())) {
        addChild(picture);
    }
    engine::EventDispatcher& dispatcher = engine::Director::getInstance().getEventDispatcher();
    // Nothing below the overlay hears a touch or a key while the next scene is built.
    auto* touches = engine::EventListenerTouchOneByOne::create();
    touches->setSwallowTouches(true);
    touches->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    dispatcher.addEventListenerWithSceneGraphPriority(touches, this);
    auto* keys = engine::EventListenerKeyboard::create();
    keys->onKeyPressed = [](engine::KeyCode, engine::Event* event) { event->stopPropagation(); };
    keys->onKeyReleased = [](engine::KeyCode, engine::Event* event) { event->stopPropagation(); };
    dispatcher.addEventListenerWithSceneGraphPriority(keys, this);
    return true;
}

void LoadingLayer::setNextScene(engine::Scene* scene) {
    nextScene_ = scene;
}

engine::Scene* LoadingLayer::getNextScene() const {
    return nextScene_.get();
}

void LoadingLayer::onEnterTransitionFinished() {
    LayerColor::onEnterTransitionFinished();
    scheduleOnce([this](float elapsed) { doLoading(elapsed); }, LoadingScene::kPrepareDelay,
                 LoadingScene::kLoadingKey);
}

void LoadingLayer::doLoading(float elapsed) {
    (void)elapsed;
    if (prepareStep_) {
        prepareStep_();
    } else {
        engine::logError("LoadingLayer: no preparation step was set");
    }
    if (!nextScene_) {
        // Nothing to go to: give the player the scene back rather than a loading screen that
        // never ends and ignores every key.
        engine::logError("LoadingLayer: the preparation step built no scene");
        removeFromParent();
        return;
    }
    // The loading scene's step holds the prepared scene until it has handed it to the
    // director, which outlives this overlay (it goes away with the old scene).
    LoadingScene* loading = LoadingScene::create();
    if (!loading) {
        removeFromParent();
        return;
    }
    loading->setPrepareStep(
        [loading, prepared = nextScene_] { loading->setNextScene(prepared.get()); });
    nextScene_.reset();
    engine::Director::getInstance().replaceScene(loading);
}

}  // namespace vantorelle
