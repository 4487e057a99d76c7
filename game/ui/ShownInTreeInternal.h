#pragma once

#include "engine/nodes/Node.h"

namespace vantorelle::ui_internal {

// A player can touch only what is drawn: the node and every ancestor must be visible.
inline bool isShownInTree(const engine::Node* node) {
    for (const engine::Node* n = node; n; n = n->getParent()) {
        if (!n->isVisible()) {
            return false;
        }
    }
    return true;
}

}  // namespace vantorelle::ui_internal
