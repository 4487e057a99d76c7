#include "game/map/MapHooks.h"

namespace vantorelle {

namespace {

MapHooks defaults() {
    MapHooks hooks;
    // The application connects GameScene::create(levelIndex).
    hooks.createPlayScene = [](int) -> engine::Scene* { return nullptr; };
    // The application connects SettingLayer::create().
    hooks.createSettingLayer = []() -> engine::Node* { return nullptr; };
    // The application connects NeedRateLayer::create() (null when no prompt is due).
    hooks.createNeedRateLayer = []() -> engine::Node* { return nullptr; };
    return hooks;
}

}  // namespace

MapHooks& mapHooks() {
    static MapHooks hooks = defaults();
    return hooks;
}

void resetMapHooks() {
    mapHooks() = defaults();
}

}  // namespace vantorelle
