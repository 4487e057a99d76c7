#pragma once

#include "engine/nodes/Node.h"

namespace engine {

// A plain container covering the visible area (content size = visible size, anchored at the
// bottom-left corner at the origin).
class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
};

}  // namespace engine
