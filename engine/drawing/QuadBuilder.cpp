/*
 * Computes the corners of a textured quad: positions by transforming a target rectangle, texture
 * coordinates by dividing source pixels by the texture's size. The target has y up and the source
 * has y down, so a quad's top edge pairs the target's greatest y with the source's smallest.
 */
#include "engine/drawing/QuadBuilderInternal.h"

namespace engine::detail {

namespace {

// Each corner is transformed by itself, so a rotated or skewed node gets a quad that follows its
// shape.
void placeCorners(Quad& quad, const AffineTransform& transform, const Rect& target,
                  const Color4B& color) {
    quad.bl.position = transform.apply(Vec2(target.getMinX(), target.getMinY()));
    quad.br.position = transform.apply(Vec2(target.getMaxX(), target.getMinY()));
    quad.tl.position = transform.apply(Vec2(target.getMinX(), target.getMaxY()));
    quad.tr.position = transform.apply(Vec2(target.getMaxX(), target.getMaxY()));
    quad.bl.color = quad.br.color = quad.tl.color = quad.tr.color = color;
}

}  // namespace

Quad frameQuad(const SpriteFrame& frame, const Rect& source, const AffineTransform& transform,
               const Rect& target, const Color4B& color, bool flipX, bool flipY) {
    Quad quad;
    placeCorners(quad, transform, target, color);
    const Texture& texture = *frame.getTexture();
    const float tw = float(texture.getPixelsWide());
    const float th = float(texture.getPixelsHigh());
    const Rect& region = frame.getRectInPixels();
    const bool rotated = frame.isRotated();
    // A picture point (px, py), y down, to texture coordinates; a rotated picture is stored
    // turned a quarter clockwise, so its left column is the region's top row.
    auto uv = [&](float px, float py, QuadVertex& vertex) {
        // The size in region is that of the upright picture, even when it is stored rotated. For a
        // region at (10, 20) with size 30 x 40, picture point (0, 0) maps to (10 + 40, 20) = (50,
        // 20) and (0, 40) to (10, 20), so the stored area is 40 wide and 30 high.
        if (rotated) {
            vertex.u = (region.origin.x + region.size.height - py) / tw;
            vertex.v = (region.origin.y + px) / th;
        } else {
            vertex.u = (region.origin.x + px) / tw;
            vertex.v = (region.origin.y + py) / th;
        }
    };
    float left = source.getMinX(), right = source.getMaxX();
    float top = source.getMinY(), bottom = source.getMaxY();
    // A flip swaps the source edges and leaves the positions alone, so the quad stays in place and
    // only its picture turns over.
    if (flipX) {
        std::swap(left, right);
    }
    if (flipY) {
        std::swap(top, bottom);
    }
    uv(left, top, quad.tl);
    uv(right, top, quad.tr);
    uv(left, bottom, quad.bl);
    uv(right, bottom, quad.br);
    return quad;
}

Quad textureQuad(const Texture& texture, const Rect& source, const AffineTransform& transform,
                 const Rect& target, const Color4B& color) {
    Quad quad;
    placeCorners(quad, transform, target, color);
    const float tw = float(texture.getPixelsWide());
    const float th = float(texture.getPixelsHigh());
    quad.tl.u = quad.bl.u = source.getMinX() / tw;
    quad.tr.u = quad.br.u = source.getMaxX() / tw;
    quad.tl.v = quad.tr.v = source.getMinY() / th;
    quad.bl.v = quad.br.v = source.getMaxY() / th;
    return quad;
}

Color4B displayedTint(const Color3B& color, std::uint8_t opacity) {
    return Color4B(color, opacity);
}

}  // namespace engine::detail
