// The per-frame cost of the engine core on a scene of 5 000 nodes that do nothing: the
// scheduler (with the action manager), the visit (sorting, transforms) and the pool drain.
#include <benchmark/benchmark.h>

#include "engine/director/Director.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"

namespace {

using namespace engine;

// 100 groups of 49 leaves under the scene: 5 000 nodes besides the scene itself.
void buildScene(Scene* scene) {
    for (int group = 0; group < 100; ++group) {
        Node* parent = Node::create();
        parent->setPosition(Vec2(static_cast<float>(group), 0));
        scene->addChild(parent, group % 3);
        for (int leaf = 0; leaf < 49; ++leaf) {
            Node* node = Node::create();
            node->setContentSize(Size(10, 10));
            node->setPosition(Vec2(static_cast<float>(leaf), static_cast<float>(leaf)));
            node->setRotation(static_cast<float>(leaf));
            parent->addChild(node, leaf % 5);
        }
    }
}

void BM_FrameTick5000Nodes(benchmark::State& state) {
    Director::destroyInstance();
    Director& director = Director::getInstance();
    director.setDesignResolutionSize(768, 1366, ResolutionPolicy::FixedHeight);
    director.setFrameSize(768, 1366);
    Scene* scene = Scene::create();
    buildScene(scene);
    director.runWithScene(scene);
    director.runFrame(1.0f / 60);
    for (auto _ : state) {
        director.runFrame(1.0f / 60);
    }
    Director::destroyInstance();
}
BENCHMARK(BM_FrameTick5000Nodes);

}  // namespace
