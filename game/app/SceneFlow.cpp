/*
 * Fills the factory hooks through which the map, the play scene and its popups open one another.
 * Nothing is built here: each factory creates its screen when it is called. The factories capture
 * nothing, so they depend on no object staying alive.
 */
#include "game/app/SceneFlow.h"

#include "game/map/MapHooks.h"
#include "game/map/MenuScene.h"
#include "game/play/GameScene.h"
#include "game/ui/GamePassLayer.h"
#include "game/ui/GamePassLayerScenes.h"
#include "game/ui/NeedRateLayer.h"
#include "game/ui/PauseLayer.h"
#include "game/ui/SettingLayer.h"

namespace vantorelle {

void connectSceneFlow() {
    MapHooks& map = mapHooks();
    map.createPlayScene = [](int levelIndex) -> engine::Scene* {
        return GameScene::create(levelIndex);
    };
    map.createSettingLayer = []() -> engine::Node* { return SettingLayer::create(); };
    // Null when no prompt is due.
    map.createNeedRateLayer = []() -> engine::Node* { return NeedRateLayer::create(); };
    GameScene::setPausePopupFactory([](GameScene&) -> PopupLayer* { return PauseLayer::create(); });
    GameScene::setLevelCompletePopupFactory(
        [](GameScene&) -> PopupLayer* { return GamePassLayer::create(); });
    // The focus level is set before the scene is handed back; a failed create is passed on as
    // null.
    popup_scenes::setMapSceneFactory([](int focusLevel) -> engine::Scene* {
        MenuScene* scene = MenuScene::create();
        if (scene) {
            scene->setFocusLevel(focusLevel);
        }
        return scene;
    });
}

}  // namespace vantorelle
