#pragma once

#include "engine/core/Geometry.h"

namespace engine {

// A 2D affine map: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
    float a = 1, b = 0, c = 0, d = 1;
    float tx = 0, ty = 0;

    static constexpr AffineTransform identity() { return {}; }

    constexpr Vec2 apply(const Vec2& p) const {
        return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
    }
    // Applies only the linear part (for vectors such as touch deltas).
    constexpr Vec2 applyToVector(const Vec2& v) const {
        return {a * v.x + c * v.y, b * v.x + d * v.y};
    }
    // The axis-aligned box around the transformed rectangle.
    Rect apply(const Rect& r) const;

    // (A * B).apply(p) == A.apply(B.apply(p)): B runs first.
    AffineTransform operator*(const AffineTransform& B) const;
    // The inverse map; a degenerate transform (a zero scale) gives the identity.
    AffineTransform inverse() const;

    bool operator==(const AffineTransform& o) const = default;
};

}  // namespace engine
