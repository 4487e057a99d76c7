#pragma once

#include <optional>
#include <vector>

#include "Rect.h"

namespace sheetpack {

// Maximal-rectangles bin packing without rotation. Each placement takes the free position
// with the lowest bottom edge (then the leftmost), which keeps sheets short for a given width.
class MaxRects {
public:
    MaxRects(int width, int height);

    // Reserves a w x h rectangle; nothing when it does not fit.
    std::optional<Rect> insert(int w, int h);

private:
    void splitFreeRects(const Rect& used);
    void pruneFreeRects();

    std::vector<Rect> free_;
};

}  // namespace sheetpack
