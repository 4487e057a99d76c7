#pragma once

#include "engine/nodes/Node.h"

namespace engine::ui_internal {

// A player can touch only what is drawn: the node and every ancestor must be visible.
inline bool isVisibleInTree(const Node* node) {
    for (const Node* n = node; n; n = n->getParent()) {
        if (!n->isVisible()) {
            return false;
        }
    }
    return true;
}

}  // namespace engine::ui_internal
