/*
 * Implements the heavier operations of the affine map: bounding a transformed rectangle, composing
 * two maps and inverting one.
 */
#include "engine/core/AffineTransform.h"

#include <algorithm>

namespace engine {

Rect AffineTransform::apply(const Rect& r) const {
    const Vec2 corners[] = {
        apply(Vec2(r.getMinX(), r.getMinY())),
        apply(Vec2(r.getMaxX(), r.getMinY())),
        apply(Vec2(r.getMinX(), r.getMaxY())),
        apply(Vec2(r.getMaxX(), r.getMaxY())),
    };
    // Rotation can make any corner the extreme one, so all four are compared. A quarter turn (a=0,
    // b=1, c=-1, d=0) takes {0, 0, 2, 1} to {-1, 0, 1, 2}.
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

AffineTransform AffineTransform::operator*(const AffineTransform& B) const {
    AffineTransform r;
    r.a = a * B.a + c * B.b;
    r.b = b * B.a + d * B.b;
    r.c = a * B.c + c * B.d;
    r.d = b * B.c + d * B.d;
    // B's translation passes through this map's linear part before this translation is added.
    r.tx = a * B.tx + c * B.ty + tx;
    r.ty = b * B.tx + d * B.ty + ty;
    return r;
}

AffineTransform AffineTransform::inverse() const {
    const float det = a * d - b * c;
    // Only an exact zero counts as degenerate; a tiny determinant still divides and gives very
    // large entries.
    if (det == 0) {
        return identity();
    }
    AffineTransform r;
    r.a = d / det;
    r.b = -b / det;
    r.c = -c / det;
    r.d = a / det;
    // The translation is undone in the inverse's own scale: with a = d = 2 and tx = 6, det is 4
    // and r.tx is -12 / 4 = -3, so x = 6 maps back to 0.
    r.tx = (c * ty - d * tx) / det;
    r.ty = (b * tx - a * ty) / det;
    return r;
}

}  // namespace engine
