#pragma once

#include "Image.h"
#include "Rect.h"

namespace sheetpack {

// The smallest rectangle holding every pixel with non-zero alpha. A picture with no visible
// pixel keeps a single transparent pixel at its top-left corner, so it still has a frame.
Rect opaqueBounds(const Image& image);

}  // namespace sheetpack
