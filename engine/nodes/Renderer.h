#pragma once

#include "engine/core/AffineTransform.h"
#include "engine/core/Color.h"
#include "engine/core/Geometry.h"

namespace engine {

// What nodes draw through. The director visits the running scene every frame and hands this
// to each visible node's `draw`; without a renderer of its own it uses this base, whose
// operations do nothing, so the whole engine runs headless. A real renderer derives from it.
class Renderer {
public:
    virtual ~Renderer() = default;

    // Around each frame's visit; visibleSize is the design-space area on screen.
    virtual void beginFrame(const Size& visibleSize) { (void)visibleSize; }
    virtual void endFrame() {}

    // A filled rectangle given in node space, mapped to the world by `transform`.
    virtual void drawSolidRect(const AffineTransform& transform, const Rect& rect,
                               const Color4B& color) {
        (void)transform;
        (void)rect;
        (void)color;
    }
};

}  // namespace engine
