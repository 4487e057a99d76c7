// One touch dispatched through 1 000 node-bound one-by-one listeners (the ordering by drawing
// order is part of every dispatch).
#include <benchmark/benchmark.h>

#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouch.h"
#include "engine/events/TouchInput.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"

namespace {

using namespace engine;

void addListeners(Scene* scene, bool claim) {
    EventDispatcher& dispatcher = Director::getInstance().getEventDispatcher();
    for (int i = 0; i < 1000; ++i) {
        Node* node = Node::create();
        node->setContentSize(Size(20, 20));
        scene->addChild(node, i % 7);
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [claim](Touch* touch, Event*) {
            return claim && touch->getLocation().x >= 0;
        };
        listener->onTouchMoved = [](Touch*, Event*) {};
        listener->onTouchEnded = [](Touch*, Event*) {};
        dispatcher.addEventListenerWithSceneGraphPriority(listener, node);
    }
}

// Tap: a began that no listener claims, then its end.
void BM_TapThrough1000Listeners(benchmark::State& state) {
    Director::destroyInstance();
    Director& director = Director::getInstance();
    Scene* scene = Scene::create();
    addListeners(scene, state.range(0) != 0);
    director.runWithScene(scene);
    director.runFrame(1.0f / 60);
    TouchInput touches(director.getEventDispatcher());
    for (auto _ : state) {
        touches.down(1, Vec2(10, 10));
        touches.move(1, Vec2(12, 12));
        touches.up(1, Vec2(12, 12));
    }
    Director::destroyInstance();
}
// 0: nobody claims (began reaches all 1 000); 1: all claim without swallowing (began, move and
// end each reach all 1 000).
BENCHMARK(BM_TapThrough1000Listeners)->Arg(0)->Arg(1);

}  // namespace
