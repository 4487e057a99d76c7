#pragma once

#include <functional>

#include "engine/core/RefPtr.h"
#include "engine/nodes/LayerColor.h"

namespace engine {
class Scene;
}

namespace vantorelle {

// The loading overlay put on top of a running scene: the loading picture on grey over the
// whole screen, swallowing every touch and key. 0.1 s after it has finished entering it runs
// its preparation step, which builds the next scene and hands it over with setNextScene; then
// a LoadingScene takes over (the picture stays on screen) and passes the prepared scene to the
// director. The overlay keeps a reference to the prepared scene until then.
//
//   auto* loading = LoadingLayer::create();
//   loading->setPrepareStep([loading, level] { loading->setNextScene(GameScene::create(level)); });
//   scene->addChild(loading, LoadingLayer::kZOrder);
//
// When the step builds no scene the overlay removes itself and the running scene stays.
class LoadingLayer : public engine::LayerColor {
public:
    // Above everything a scene or its popups put on screen.
    static constexpr int kZOrder = 100000;

    static LoadingLayer* create();
    using LayerColor::init;
    bool init() override;

    void setPrepareStep(std::function<void()> step) { prepareStep_ = std::move(step); }
    void setNextScene(engine::Scene* scene);
    engine::Scene* getNextScene() const;

    void onEnterTransitionFinished() override;
    void doLoading(float elapsed);

private:
    std::function<void()> prepareStep_;
    engine::RefPtr<engine::Scene> nextScene_;
};

}  // namespace vantorelle
