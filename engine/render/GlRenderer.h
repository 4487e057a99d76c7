#pragma once

// GlRenderer: the one place that talks to OpenGL ES 3.0.
//   - frames: viewport in pixels, design-space projection, clear colour (an opaque solid fill
//     of the whole frame before anything else becomes the clear)
//   - batching: between clip and stencil changes, each quad joins the latest batch of its
//     texture and blend state unless something drawn since overlaps it; one draw call a batch.
//     Solid colours also join batches of textures with a white texel (text pages)
//   - clipping: scissor rectangles, nested stencil masks (inverted, alpha threshold)
//   - textures: uploaded on first use, freed with the texture or the renderer
//   - reading the frame back (screenshots) and per-frame draw-call counts
//   - pacing: a frame ends only once the GPU has drawn the one before

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "engine/core/RefPtr.h"
#include "engine/nodes/Renderer.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"

namespace engine {

class GlRenderer : public Renderer, public TextureGpuOwner {
public:
    // Needs a current GLES 3.0 context, which must outlive the renderer. Null when the context
    // lacks what the renderer needs (shaders fail to build).
    static std::unique_ptr<GlRenderer> create();
    ~GlRenderer() override;

    // The drawable's size in pixels; frames fill it.
    void setViewportSize(int width, int height);
    void setClearColor(const Color4B& color) { clearColor_ = color; }

    void beginFrame(const Size& visibleSize) override;
    void endFrame() override;
    void drawSolidRect(const AffineTransform& transform, const Rect& rect,
                       const Color4B& color) override;
    void drawQuads(const Texture& texture, const Quad* quads, std::size_t count,
                   BlendMode blend) override;
    void pushClipRect(const Rect& worldRect) override;
    void popClipRect() override;
    void beginStencilMask(float alphaThreshold) override;
    void beginStencilContent(bool inverted) override;
    void endStencil() override;

    void releaseGpuTexture(Texture& texture) override;

    // The last finished frame as it is in the framebuffer, top row first (opaque RGBA).
    Image readPixels();
    // Waits until the GPU has drawn everything sent (for timing).
    void finish();
    // Draw calls of the last finished frame.
    unsigned getLastFrameDrawCalls() const { return lastFrameDrawCalls_; }

private:
    GlRenderer() = default;
    bool initGl();
    // Draws every collected batch in order.
    void flush();
    void drawBatch(std::size_t index);
    // Whether a solid quad can be a clear of the frame: nothing drawn yet, opaque, unclipped,
    // over the whole visible area.
    bool clearsFrame(const Quad& quad, const Color4B& color) const;
    std::uint32_t upload(const Texture& texture);
    // The scissor the innermost clip asks for, in pixels; off without a clip and for a clip
    // around the whole frame.
    struct ScissorBox {
        bool on = false;
        int x = 0, y = 0, width = 0, height = 0;
        bool operator==(const ScissorBox& other) const {
            return on == other.on && (!on || (x == other.x && y == other.y &&
                                              width == other.width && height == other.height));
        }
    };
    ScissorBox scissorBox() const;
    void applyScissor();
    void applyStencilContent();

    struct StencilLevel {
        std::uint8_t bit = 0;
        bool inverted = false;
    };

    std::uint32_t program_ = 0, vertexArray_ = 0, vertexBuffer_ = 0, indexBuffer_ = 0;
    int scaleLocation_ = -1, thresholdLocation_ = -1;
    // The mark after the last finished frame (FramePacing), waited for when the next one ends.
    void* lastFrameFence_ = nullptr;
    RefPtr<Texture> white_;

    int viewportWidth_ = 1, viewportHeight_ = 1;
    Size visibleSize_{1, 1};
    Color4B clearColor_{0, 0, 0, 255};

    struct Vertex {
        float x, y;
        std::uint8_t r, g, b, a;
        float u, v;
    };
    struct BatchKey {
        std::uint32_t texture = 0;
        BlendMode blend = BlendMode::Alpha;
        bool premultiplied = true;
        bool smooth = true;
        bool operator==(const BatchKey& other) const {
            return texture == other.texture && blend == other.blend &&
                   premultiplied == other.premultiplied && smooth == other.smooth;
        }
    };
    struct Bounds {
        float minX, minY, maxX, maxY;
        bool overlaps(const Bounds& other) const {
            return minX < other.maxX && other.minX < maxX && minY < other.maxY && other.minY < maxY;
        }
    };
    // Quads of one texture and blend state, in drawing order, with the world bounds of each
    // and of them all.
    struct Batch {
        BatchKey key;
        bool takesSolid = false;
        float solidU = 0, solidV = 0;
        std::vector<Vertex> vertices;
        std::vector<Bounds> quads;
        Bounds all{0, 0, 0, 0};
    };
    // Where a batch's solid quads sample white, when its texture has such a pixel.
    struct SolidTexel {
        bool present = false;
        float u = 0, v = 0;
    };
    // The batch a quad of `key` within `bounds` may join, or batches_.size() for a new one. A
    // solid quad (a colour, drawn with the white texture's key) may also join any batch that
    // has a white texel, so colours never break a run of text.
    std::size_t batchFor(const BatchKey& key, const Bounds& bounds, bool solid) const;
    // Adds the quad to its batch; `white` is the texel solid quads take in a batch it starts.
    void addQuad(const BatchKey& key, const Quad& quad, const SolidTexel& white, bool solid);

    // The batches collected since the last clip or stencil change; the first `batchCount_`
    // are in use (the rest keep their storage for the next frames).
    std::vector<Batch> batches_;
    std::size_t batchCount_ = 0;

    std::vector<Rect> clipRects_;
    std::vector<StencilLevel> stencils_;
    // Levels past the eight stencil bits are drawn unclipped rather than wrongly.
    int overflowStencils_ = 0;

    std::set<Texture*> uploaded_;
    unsigned drawCalls_ = 0;
    bool drawnThisFrame_ = false;
    unsigned lastFrameDrawCalls_ = 0;
};

}  // namespace engine
