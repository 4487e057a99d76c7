#pragma once

#include "engine/nodes/Node.h"

namespace engine {

// The root of a tree the director runs. Its content size is the visible size.
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
};

}  // namespace engine
