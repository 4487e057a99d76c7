#pragma once

#include "engine/core/RefPtr.h"
#include "engine/nodes/Node.h"

namespace engine {

// Shows its children only where its stencil node draws (or only where it does not, when
// inverted). The stencil is not a child: it is drawn into the stencil buffer in this node's
// space, and enters and exits with this node. Below an alpha threshold of 1 only the stencil's
// pixels with more alpha than the threshold count, so a picture's transparent parts do not.
// Without a stencil the children draw unclipped.
class ClippingNode : public Node {
public:
    static ClippingNode* create(Node* stencil = nullptr);

    void setStencil(Node* stencil);
    Node* getStencil() const { return stencil_.get(); }
    void setInverted(bool inverted) { inverted_ = inverted; }
    bool isInverted() const { return inverted_; }
    void setAlphaThreshold(float threshold) { alphaThreshold_ = threshold; }
    float getAlphaThreshold() const { return alphaThreshold_; }

    void onEnter() override;
    void onEnterTransitionFinished() override;
    void onExitTransitionStarted() override;
    void onExit() override;
    void cleanup() override;
    void visit(Renderer& renderer, const AffineTransform& parentTransform) override;

private:
    RefPtr<Node> stencil_;
    bool inverted_ = false;
    float alphaThreshold_ = 1;
};

}  // namespace engine
