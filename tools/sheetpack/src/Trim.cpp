/*
 * Finds the box around the visible pixels by scanning the whole image; the maxima start at -1,
 * which afterwards tells that no visible pixel was met.
 */
#include "Trim.h"

#include <algorithm>

namespace sheetpack {

Rect opaqueBounds(const Image& image) {
    int minX = image.width;
    int minY = image.height;
    int maxX = -1;
    int maxY = -1;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (image.alpha(x, y) != 0) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    if (maxX < 0) {
        return Rect{0, 0, 1, 1};
    }
    // The limits are inclusive, hence the plus one: columns 3 to 7 are 5 wide.
    return Rect{minX, minY, maxX - minX + 1, maxY - minY + 1};
}

}  // namespace sheetpack
