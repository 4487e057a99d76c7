#pragma once

// Points and boxes in page points (origin at the page's bottom-left, y up), and the overlap
// test of a page that repeats vertically.

namespace vantorelle::mapgen {

struct Point {
    double x = 0;
    double y = 0;
};

struct Box {
    double left = 0;
    double bottom = 0;
    double right = 0;
    double top = 0;

    static Box centred(Point centre, double width, double height) {
        return {centre.x - width / 2, centre.y - height / 2, centre.x + width / 2,
                centre.y + height / 2};
    }
    Box inflated(double by) const { return {left - by, bottom - by, right + by, top + by}; }
    Box raised(double by) const { return {left, bottom + by, right, top + by}; }
    bool contains(Point p) const {
        return p.x >= left && p.x <= right && p.y >= bottom && p.y <= top;
    }
    // Touching edges do not count as overlap.
    bool overlaps(const Box& other) const {
        return left < other.right && other.left < right && bottom < other.top && other.bottom < top;
    }
};

// True when `a` overlaps `b` or a copy of `b` one page step above or below: what a page shows
// next to its own repetition.
inline bool overlapsRepeated(const Box& a, const Box& b, double step) {
    return a.overlaps(b) || a.overlaps(b.raised(step)) || a.overlaps(b.raised(-step));
}

}  // namespace vantorelle::mapgen
