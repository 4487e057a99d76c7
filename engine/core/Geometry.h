/*
 * Provides the float value types for 2D layout: vectors, sizes and rectangles built from the two.
 * A rectangle stores its corner and size, and the edge getters derive the rest, which the
 * containment, overlap and union tests then use. Nothing is validated or normalised, so a negative
 * size stays as given.
 */
#pragma once

#include <algorithm>
#include <cmath>

namespace engine {

// A point or vector in points: origin bottom-left, y up.
struct Vec2 {
    float x = 0;
    float y = 0;

    constexpr Vec2() = default;
    constexpr Vec2(float xValue, float yValue) : x(xValue), y(yValue) {}

    constexpr Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    // There is no zero check: dividing by 0 yields infinities or NaN.
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(const Vec2& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(const Vec2& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    // Exact float comparison with no tolerance, so results reached by different arithmetic may
    // compare unequal.
    constexpr bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }

    // hypot avoids the overflow that squaring large components could cause.
    float length() const { return std::hypot(x, y); }
    float distance(const Vec2& o) const { return (*this - o).length(); }
    // Interpolates from this towards `to`: 0 gives this, 1 gives `to`.
    constexpr Vec2 lerp(const Vec2& to, float t) const { return *this + (to - *this) * t; }
};

struct Size {
    float width = 0;
    float height = 0;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}

    constexpr Size operator*(float s) const { return {width * s, height * s}; }
    constexpr bool operator==(const Size& o) const {
        return width == o.width && height == o.height;
    }
    // One zero or negative dimension is enough: 10 by 0 is empty.
    constexpr bool isEmpty() const { return width <= 0 || height <= 0; }
};

// An axis-aligned rectangle: origin is the bottom-left corner.
struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}

    constexpr float getMinX() const { return origin.x; }
    constexpr float getMinY() const { return origin.y; }
    // With a negative width this lies left of getMinX, and containsPoint then finds no point
    // inside.
    constexpr float getMaxX() const { return origin.x + size.width; }
    constexpr float getMaxY() const { return origin.y + size.height; }
    constexpr float getMidX() const { return origin.x + size.width / 2; }
    constexpr float getMidY() const { return origin.y + size.height / 2; }
    constexpr Vec2 getCenter() const { return {getMidX(), getMidY()}; }

    // Edges are inside: a point on the border is contained.
    constexpr bool containsPoint(const Vec2& p) const {
        // Neighbours sharing an edge both contain a point on it: x = 10 is in {0, 0, 10, 10} and
        // in {10, 0, 10, 10}.
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    constexpr bool intersectsRect(const Rect& o) const {
        // Rectangles are apart only if one ends strictly before the other begins, so touching
        // counts as intersecting: for {0, 0, 10, 10} and {10, 0, 5, 5} the test 10 < 10 fails.
        return !(getMaxX() < o.getMinX() || o.getMaxX() < getMinX() || getMaxY() < o.getMinY() ||
                 o.getMaxY() < getMinY());
    }
    // The smallest rectangle holding both.
    Rect unionWithRect(const Rect& o) const {
        // Empty rectangles are not skipped: {0, 0, 0, 0} joined with {10, 10, 5, 5} gives {0, 0,
        // 15, 15}.
        float minX = std::min(getMinX(), o.getMinX());
        float minY = std::min(getMinY(), o.getMinY());
        float maxX = std::max(getMaxX(), o.getMaxX());
        float maxY = std::max(getMaxY(), o.getMaxY());
        return {minX, minY, maxX - minX, maxY - minY};
    }
    constexpr bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }
};

}  // namespace engine
