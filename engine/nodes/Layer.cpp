/*
 * Gives a new node the director's visible size as its content size, read once when init runs.
 */
#include "engine/nodes/Layer.h"

#include "engine/core/Create.h"
#include "engine/director/Director.h"

namespace engine {

Layer* Layer::create() {
    return createAutoreleased<Layer>();
}

bool Layer::init() {
    if (!Node::init()) {
        return false;
    }
    setContentSize(Director::getInstance().getVisibleSize());
    return true;
}

}  // namespace engine
