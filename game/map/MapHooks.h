#pragma once

// The map's doors to screens of other libraries that themselves lead back to the map (the play
// scene, the settings and rate popups): the application connects them at launch, so the map
// does not depend on those libraries. Until then each gives nothing. Tests replace them to see
// what the map asks for.

#include <functional>

namespace engine {
class Node;
class Scene;
}  // namespace engine

namespace vantorelle {

struct MapHooks {
    // The play scene for a level index (the level marker's tap); null builds nothing.
    std::function<engine::Scene*(int levelIndex)> createPlayScene;
    // The settings popup (the settings button and the menu key); null opens nothing.
    std::function<engine::Node*()> createSettingLayer;
    // The rate prompt, shown when the map enters; null when no prompt is due.
    std::function<engine::Node*()> createNeedRateLayer;
};

// The hooks in use, set to the defaults of MapHooks.cpp at first use.
MapHooks& mapHooks();
// Puts the defaults back.
void resetMapHooks();

}  // namespace vantorelle
