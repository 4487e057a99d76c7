/*
 * Keeps a list of free rectangles, which may overlap, and places boxes in it. insert picks a spot
 * in one of them, splits the free rectangles that the new box cuts into, then prunes the ones
 * lying inside another. The split must come before the prune, and both before the next insert, or
 * later boxes could land on ones already placed.
 */
#include "MaxRects.h"

#include <limits>

namespace sheetpack {

MaxRects::MaxRects(int width, int height) : free_{Rect{0, 0, width, height}} {}

std::optional<Rect> MaxRects::insert(int w, int h) {
    std::optional<Rect> best;
    int bestBottom = std::numeric_limits<int>::max();
    int bestX = std::numeric_limits<int>::max();
    for (const Rect& f : free_) {
        if (f.w < w || f.h < h) {
            continue;
        }
        const int bottom = f.y + h;
        if (bottom < bestBottom || (bottom == bestBottom && f.x < bestX)) {
            best = Rect{f.x, f.y, w, h};
            bestBottom = bottom;
            bestX = f.x;
        }
    }
    if (best) {
        splitFreeRects(*best);
        pruneFreeRects();
    }
    return best;
}

// A free rectangle hit by the box gives way to up to four strips that span its full height or
// width, so they overlap at the corners. A 30 x 20 box at the origin of a free 100 x 100 area
// leaves 70 x 100 at x 30 and 100 x 80 at y 20.
void MaxRects::splitFreeRects(const Rect& used) {
    std::vector<Rect> next;
    next.reserve(free_.size() + 4);
    for (const Rect& f : free_) {
        if (!f.intersects(used)) {
            next.push_back(f);
            continue;
        }
        if (used.x > f.x) {
            next.push_back(Rect{f.x, f.y, used.x - f.x, f.h});
        }
        if (used.right() < f.right()) {
            next.push_back(Rect{used.right(), f.y, f.right() - used.right(), f.h});
        }
        if (used.y > f.y) {
            next.push_back(Rect{f.x, f.y, f.w, used.y - f.y});
        }
        if (used.bottom() < f.bottom()) {
            next.push_back(Rect{f.x, used.bottom(), f.w, f.bottom() - used.bottom()});
        }
    }
    free_ = std::move(next);
}

void MaxRects::pruneFreeRects() {
    std::vector<Rect> kept;
    kept.reserve(free_.size());
    for (std::size_t i = 0; i < free_.size(); ++i) {
        bool inside = false;
        for (std::size_t j = 0; j < free_.size() && !inside; ++j) {
            if (i == j) {
                continue;
            }
            // Of two equal rectangles keep the first.
            inside = free_[j].contains(free_[i]) && (free_[j] != free_[i] || j < i);
        }
        if (!inside) {
            kept.push_back(free_[i]);
        }
    }
    free_ = std::move(kept);
}

}  // namespace sheetpack
