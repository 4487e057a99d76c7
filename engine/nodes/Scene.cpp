/*
 * Builds the root node of a tree, sized to the director's visible size at the time init runs.
 */
#include "engine/nodes/Scene.h"

#include "engine/core/Create.h"
#include "engine/director/Director.h"

namespace engine {

Scene* Scene::create() {
    return createAutoreleased<Scene>();
}

bool Scene::init() {
    if (!Node::init()) {
        return false;
    }
    setContentSize(Director::getInstance().getVisibleSize());
    return true;
}

}  // namespace engine
