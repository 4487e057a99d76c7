#pragma once

#include <filesystem>

#include "Image.h"

namespace sheetpack {

// Renders an SVG whose width and height are given in points at `scale` pixels per point.
// The document's size times the scale must be whole pixels, so every frame keeps exact point
// sizes at 1x and 2x. Throws std::runtime_error on an unreadable document or a fractional size.
Image renderSvg(const std::filesystem::path& file, double scale);

}  // namespace sheetpack
