#pragma once

#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "PictureFile.h"

namespace picturegen {

// Writes pictures side by side into one PNG for review: each picture in a fixed cell, black
// blocks on white with a thin grey grid, captioned with its level number (firstNumber for the
// first picture) when a caption face is given.
bool writeContactSheet(const std::vector<PictureLine>& pictures, int firstNumber, FT_Face caption,
                       const std::string& path, std::string* error);

}  // namespace picturegen
