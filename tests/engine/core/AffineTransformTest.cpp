/*
 * Checks the 2D affine transform on small cases worked out by hand: operand order in a product,
 * the inverse, the fallback for a matrix that cannot be inverted, and the box around a mapped
 * rectangle. The two helpers build plain moves and scales in the six-value form, whose last two
 * values are the offset.
 */
#include "engine/core/AffineTransform.h"

#include <gtest/gtest.h>

namespace {

using engine::AffineTransform;
using engine::Rect;
using engine::Vec2;

AffineTransform translate(float x, float y) {
    return {1, 0, 0, 1, x, y};
}
AffineTransform scale(float sx, float sy) {
    return {sx, 0, 0, sy, 0, 0};
}

TEST(AffineTransform, ProductAppliesTheRightOperandFirst) {
    // The point (1, 1) is scaled to (2, 3) and then moved to (12, 3); the other order would give x
    // = 22.
    const AffineTransform t = translate(10, 0) * scale(2, 3);
    const Vec2 p = t.apply(Vec2(1, 1));
    EXPECT_FLOAT_EQ(p.x, 12);
    EXPECT_FLOAT_EQ(p.y, 3);
}

TEST(AffineTransform, InverseUndoesTheTransform) {
    const AffineTransform t = translate(5, -7) * AffineTransform{0, -1, 1, 0, 0, 0} * scale(2, 4);
    const Vec2 p(3, 9);
    const Vec2 back = t.inverse().apply(t.apply(p));
    EXPECT_NEAR(back.x, p.x, 1e-4);
    EXPECT_NEAR(back.y, p.y, 1e-4);
}

TEST(AffineTransform, DegenerateInverseIsIdentity) {
    EXPECT_EQ(scale(0, 1).inverse(), AffineTransform::identity());
}

TEST(AffineTransform, RectGivesTheBoxAroundItsCorners) {
    // A quarter turn maps (0..2, 0..1) onto (0..1, -2..0).
    const AffineTransform quarter{0, -1, 1, 0, 0, 0};
    const Rect box = quarter.apply(Rect(0, 0, 2, 1));
    EXPECT_FLOAT_EQ(box.getMinX(), 0);
    EXPECT_FLOAT_EQ(box.getMaxX(), 1);
    EXPECT_FLOAT_EQ(box.getMinY(), -2);
    EXPECT_FLOAT_EQ(box.getMaxY(), 0);
}

}  // namespace
