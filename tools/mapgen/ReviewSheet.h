#pragma once

// The review sheet: one map page drawn as the map shows it, at 1 pixel per point, with the
// bottom of the next page in the overlap band at its top, so the seam can be checked by eye.
// Frames are drawn from their SVG sources when `artDirectory` has them, as plain shapes
// otherwise.

#include <string>

#include "tools/mapgen/MapPage.h"

namespace vantorelle::mapgen {

// Writes the PNG atomically; false, with the reason in `error`, on failure.
bool writeReviewSheet(const MapPage& page, const std::string& artDirectory, const std::string& path,
                      std::string& error);

}  // namespace vantorelle::mapgen
