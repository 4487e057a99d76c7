#pragma once

#include <vector>

#include "engine/nodes/Node.h"

namespace engine {

// Moves each child by a ratio of its own movement on screen: a child added with ratio r and
// offset o sits, in the world, at r times this node's world position plus o (per axis). A
// ratio of 1 moves with the parent, 0 stays put. Positions follow on every visit.
class ParallaxNode : public Node {
public:
    static ParallaxNode* create();

    using Node::addChild;
    void addChild(Node* child, int localZOrder, const Vec2& ratio, const Vec2& offset);
    // Children added without a ratio move with the node (ratio 1, offset: their position).
    void addChild(Node* child, int localZOrder = 0) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren(bool cleanup = true) override;

    void visit(Renderer& renderer, const AffineTransform& parentTransform) override;

    // Places the children for the node's world position now (visits do it themselves).
    void updateChildPositions(const AffineTransform& parentTransform);

private:
    struct Entry {
        Node* child;
        Vec2 ratio;
        Vec2 offset;
    };
    std::vector<Entry> entries_;
};

}  // namespace engine
