#pragma once

// Building textured quads from frames: shared by the drawing nodes, not part of the module's
// interface.

#include "engine/core/AffineTransform.h"
#include "engine/drawing/SpriteFrame.h"
#include "engine/nodes/Renderer.h"

namespace engine::detail {

// A quad showing the part `source` of the frame's picture (pixels of the trimmed picture,
// origin top-left) over `target` (node space), tinted with `color`.
Quad frameQuad(const SpriteFrame& frame, const Rect& source, const AffineTransform& transform,
               const Rect& target, const Color4B& color, bool flipX = false, bool flipY = false);

// The same for a region of a plain texture (pixels, origin top-left).
Quad textureQuad(const Texture& texture, const Rect& source, const AffineTransform& transform,
                 const Rect& target, const Color4B& color);

// The node's displayed colour and opacity as a tint.
Color4B displayedTint(const Color3B& color, std::uint8_t opacity);

}  // namespace engine::detail
