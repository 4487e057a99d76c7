/*
 * Swaps the running scene for a loading scene and hands that a step which builds the real
 * destination, either the map from a factory set beforehand or a new play scene. The result tells
 * whether the swap was requested, not whether the destination could be built.
 */
#include "game/ui/GamePassLayerScenes.h"

#include <utility>

#include "engine/director/Director.h"
#include "game/app/LoadingScene.h"
#include "game/play/GameScene.h"

namespace vantorelle::popup_scenes {

namespace {

MapSceneFactory& mapFactory() {
    static MapSceneFactory factory;
    return factory;
}

bool leaveThrough(std::function<engine::Scene*()> build) {
    LoadingScene* loading = LoadingScene::create();
    if (!loading) {
        return false;
    }
    // The step belongs to the loading scene itself, so it captures a plain pointer; a counted one
    // would make the scene hold itself.
    loading->setPrepareStep(
        [loading, build = std::move(build)] { loading->setNextScene(build()); });
    engine::Director::getInstance().replaceScene(loading);
    return true;
}

}  // namespace

void setMapSceneFactory(MapSceneFactory factory) {
    mapFactory() = std::move(factory);
}

bool leaveToMap(int focusLevel) {
    // Checked before leaving: a loading scene with nothing to build would never go away.
    if (!mapFactory()) {
        return false;
    }
    // The factory is looked up when the step runs, so one set in the meantime is the one used.
    return leaveThrough([focusLevel] { return mapFactory()(focusLevel); });
}

bool leaveToLevel(int levelIndex) {
    return leaveThrough([levelIndex]() -> engine::Scene* { return GameScene::create(levelIndex); });
}

}  // namespace vantorelle::popup_scenes
