#pragma once

#include <cstddef>

#include "engine/core/AffineTransform.h"
#include "engine/core/Color.h"
#include "engine/core/Geometry.h"

namespace engine {

// Defined by the render module; the base renderer never looks inside one.
class Texture;

// One corner of a textured quad: a world position (design points), a tint in straight alpha
// (the renderer premultiplies it for premultiplied textures) and texture coordinates.
struct QuadVertex {
    Vec2 position;
    Color4B color;
    float u = 0;
    float v = 0;
};

// Corners in the order bottom-left, bottom-right, top-left, top-right.
struct Quad {
    QuadVertex bl, br, tl, tr;
};

enum class BlendMode {
    // Source over destination.
    Alpha,
    // Source added to destination.
    Additive,
};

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

    // Textured quads already in world coordinates. Consecutive calls with the same texture,
    // blend mode and clip state may be drawn together.
    virtual void drawQuads(const Texture& texture, const Quad* quads, std::size_t count,
                           BlendMode blend) {
        (void)texture;
        (void)quads;
        (void)count;
        (void)blend;
    }

    // Clips what follows to a world rectangle (intersected with the current clip) until the
    // matching pop. Used by scroll views.
    virtual void pushClipRect(const Rect& worldRect) { (void)worldRect; }
    virtual void popClipRect() {}

    // Stencil clipping, nested like the node tree: between beginStencilMask and
    // beginStencilContent the draws only mark the mask (fragments with alpha at or below
    // `alphaThreshold` are left out when it is below 1); after beginStencilContent the draws
    // show only inside the mask, or only outside it when `inverted`; endStencil drops the mask.
    virtual void beginStencilMask(float alphaThreshold) { (void)alphaThreshold; }
    virtual void beginStencilContent(bool inverted) { (void)inverted; }
    virtual void endStencil() {}
};

}  // namespace engine
