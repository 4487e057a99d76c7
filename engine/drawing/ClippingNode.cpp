/*
 * Draws a node's children through a mask made by a separate stencil node. The stencil is held
 * outside the child list, so each lifecycle call is passed on to it by hand: it enters after the
 * node and leaves before it. Drawing runs mask, content and end in that order on the renderer.
 */
#include "engine/drawing/ClippingNode.h"

#include "engine/core/Create.h"
#include "engine/nodes/Renderer.h"

namespace engine {

ClippingNode* ClippingNode::create(Node* stencil) {
    auto* node = createAutoreleased<ClippingNode>();
    if (node) {
        node->setStencil(stencil);
    }
    return node;
}

void ClippingNode::setStencil(Node* stencil) {
    if (stencil_ == stencil) {
        return;
    }
    // The old stencil must exit before the assignment, which may drop the last reference to it.
    if (stencil_ && isRunning()) {
        stencil_->onExitTransitionStarted();
        stencil_->onExit();
    }
    stencil_ = stencil;
    if (stencil_ && isRunning()) {
        stencil_->onEnter();
        stencil_->onEnterTransitionFinished();
    }
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (stencil_) {
        stencil_->onEnter();
    }
}

void ClippingNode::onEnterTransitionFinished() {
    Node::onEnterTransitionFinished();
    if (stencil_) {
        stencil_->onEnterTransitionFinished();
    }
}

void ClippingNode::onExitTransitionStarted() {
    if (stencil_) {
        stencil_->onExitTransitionStarted();
    }
    Node::onExitTransitionStarted();
}

void ClippingNode::onExit() {
    if (stencil_) {
        stencil_->onExit();
    }
    Node::onExit();
}

void ClippingNode::cleanup() {
    if (stencil_) {
        stencil_->cleanup();
    }
    Node::cleanup();
}

void ClippingNode::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    if (!isVisible()) {
        return;
    }
    if (!stencil_) {
        Node::visit(renderer, parentTransform);
        return;
    }
    // The stencil gets this node's full transform, as a child would; Node::visit below gets the
    // parent's, because it adds this node's own.
    const AffineTransform world = parentTransform * getNodeToParentTransform();
    renderer.beginStencilMask(alphaThreshold_);
    stencil_->visit(renderer, world);
    renderer.beginStencilContent(inverted_);
    Node::visit(renderer, parentTransform);
    renderer.endStencil();
}

}  // namespace engine
