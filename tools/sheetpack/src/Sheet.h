#pragma once

#include <string>
#include <vector>

#include "Image.h"
#include "Rect.h"

namespace sheetpack {

// One picture to pack. Untrimmed frames (nine-slices, pictures stretched as a whole, tiles
// drawn edge to edge) keep their full rectangle and get their edge pixels extruded into the
// padding, so bilinear filtering at their borders reads their own colour, never the gap.
struct SourceFrame {
    std::string name;
    Image image;
    bool untrimmed = false;
};

// Where a frame landed. Rectangles are in pixels, origin top-left; the offset is the trimmed
// rectangle's centre minus the untrimmed centre, with y pointing up.
struct PackedFrame {
    std::string name;
    Rect frame;
    Rect sourceColorRect;
    int sourceWidth = 0;
    int sourceHeight = 0;
    double offsetX = 0;
    double offsetY = 0;
};

struct SheetOptions {
    int maxSize = 4096;
    // Pixels reserved on every side of a frame: the inner one is extruded for untrimmed
    // frames, the rest stays transparent.
    int border = 2;
};

struct Sheet {
    Image texture;
    std::vector<PackedFrame> frames;  // sorted by name
};

// Trims, packs and composes. Throws std::runtime_error on duplicate names, an empty list, or
// frames that do not fit a maxSize x maxSize texture. The same input gives the same sheet.
Sheet packSheet(std::vector<SourceFrame> sources, const SheetOptions& options = {});

// The texture packers' XML property list (format 2) describing `sheet`.
std::string sheetPlist(const Sheet& sheet, const std::string& textureFileName);

}  // namespace sheetpack
