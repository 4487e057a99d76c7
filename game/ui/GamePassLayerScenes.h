#pragma once

// Leaving the play scene from its popups (level complete, pause): through a LoadingScene whose
// preparation step builds the level map or a new play scene, with the engine's plain scene
// replacement.

#include <functional>

namespace engine {
class Scene;
}  // namespace engine

namespace vantorelle::popup_scenes {

// Builds the level map with its focus on a level index. The application connects the map here
// (MenuScene::create, then setFocusLevel); unset, or answering null, there is no map to go to.
using MapSceneFactory = std::function<engine::Scene*(int focusLevel)>;
void setMapSceneFactory(MapSceneFactory factory);

// Replaces the running scene with a loading scene that then shows the map focused on
// `focusLevel`. False, and the running scene stays, when no map factory is connected.
bool leaveToMap(int focusLevel);
// Replaces the running scene with a loading scene that then shows GameScene::create(level).
bool leaveToLevel(int levelIndex);

}  // namespace vantorelle::popup_scenes
