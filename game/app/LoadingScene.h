#pragma once

#include <functional>

#include "engine/core/RefPtr.h"
#include "engine/nodes/Scene.h"

namespace vantorelle {

// The scene every change of scene passes through. It shows the loading picture on grey and
// swallows every key; 0.1 s after it has finished entering it runs its preparation step, which
// builds the next scene and hands it over with setNextScene, and then replaces itself with
// that scene (plain replacement, no transition). It never goes back.
//
//   auto* loading = LoadingScene::create();
//   loading->setPrepareStep([loading] { loading->setNextScene(SomeScene::create()); });
//   director.replaceScene(loading);
class LoadingScene : public engine::Scene {
public:
    static constexpr float kPrepareDelay = 0.1f;
    static constexpr const char* kLoadingKey = "doLoading";

    static LoadingScene* create();
    bool init() override;

    // Set by the creator before the scene is shown.
    void setPrepareStep(std::function<void()> step) { prepareStep_ = std::move(step); }
    // The scene that follows; the loading scene keeps a reference until it has handed it to
    // the director.
    void setNextScene(engine::Scene* scene) { nextScene_ = scene; }
    engine::Scene* getNextScene() const { return nextScene_.get(); }

    void onEnterTransitionFinished() override;
    // Runs the preparation step, then replaces the running scene with the next one. Without a
    // step or a next scene it stays (and says so on stderr): there is nothing to go to.
    void doLoading(float elapsed);

private:
    std::function<void()> prepareStep_;
    engine::RefPtr<engine::Scene> nextScene_;
};

}  // namespace vantorelle
