#pragma once

#include "engine/nodes/Layer.h"

namespace engine {

// A layer filled with one colour. The colour's alpha becomes the layer's opacity.
class LayerColor : public Layer {
public:
    // Covering the visible area.
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);

    bool init() override;
    // Subclasses call these from their own init.
    bool initWithColor(const Color4B& color);
    bool initWithColor(const Color4B& color, float width, float height);

    void draw(Renderer& renderer, const AffineTransform& transform) override;
};

}  // namespace engine
