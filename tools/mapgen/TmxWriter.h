#pragma once

// Writes a map page as a TMX document (the Tiled editor's XML map format), in points with y
// pointing down from the page's top as the format has it: the engine's reader flips y back to
// the page's bottom-left, so an object's y here is page height minus its bottom.

#include <string>

#include "tools/mapgen/MapPage.h"

namespace vantorelle::mapgen {

// Object groups "Level" (document order = level order), "Point" and "Elements" (with "gid",
// "width" and "height"), and an image-collection tileset naming the decoration frames so
// the editor can show the page.
std::string writeTmx(const MapPage& page);

}  // namespace vantorelle::mapgen
