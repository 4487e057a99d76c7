/*
 * Repositions the children on each visit, before they are drawn. entries_ keeps their ratios and
 * offsets beside raw pointers, so it has to stay in step with the child list when children come
 * and go. A position set directly on a child lasts only until the next update, which works from
 * the stored offset.
 */
#include "engine/drawing/ParallaxNode.h"

#include <algorithm>

#include "engine/core/Create.h"

namespace engine {

ParallaxNode* ParallaxNode::create() {
    return createAutoreleased<ParallaxNode>();
}

void ParallaxNode::addChild(Node* child, int localZOrder, const Vec2& ratio, const Vec2& offset) {
    if (!child || child->getParent()) {
        Node::addChild(child, localZOrder);  // reports the misuse
        return;
    }
    entries_.push_back({child, ratio, offset});
    child->setPosition(offset);
    Node::addChild(child, localZOrder);
}

void ParallaxNode::addChild(Node* child, int localZOrder) {
    if (!child) {
        return;
    }
    addChild(child, localZOrder, Vec2(1, 1), child->getPosition());
}

void ParallaxNode::removeChild(Node* child, bool cleanup) {
    // The entry goes first: Node::removeChild may release the child, and updateChildPositions must
    // not meet a dangling pointer.
    std::erase_if(entries_, [child](const Entry& entry) { return entry.child == child; });
    Node::removeChild(child, cleanup);
}

void ParallaxNode::removeAllChildren(bool cleanup) {
    entries_.clear();
    Node::removeAllChildren(cleanup);
}

void ParallaxNode::updateChildPositions(const AffineTransform& parentTransform) {
    // With world x 100, ratio 0.5 and offset 10, local x is -100 + 50 + 10 = -40. In a node that
    // is only shifted, this puts the child at 60 on screen, half the movement plus its offset.
    const Vec2 world = parentTransform.apply(getPosition());
    for (const Entry& entry : entries_) {
        // In the node's space the child must cancel the part of the movement it does not take.
        const Vec2 local(-world.x + world.x * entry.ratio.x + entry.offset.x,
                         -world.y + world.y * entry.ratio.y + entry.offset.y);
        if (!(entry.child->getPosition() == local)) {
            entry.child->setPosition(local);
        }
    }
}

void ParallaxNode::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    updateChildPositions(parentTransform);
    Node::visit(renderer, parentTransform);
}

}  // namespace engine
