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

// Writes one strip per picture, its renderings side by side at one block size (smallest board
// first), captioned with a number (firstNumber for the first strip), for a review that names
// each picture and the smallest board it still reads on.
bool writeStripSheet(const std::vector<std::vector<Grid>>& strips, int firstNumber, FT_Face caption,
                     const std::string& path, std::string* error);

}  // namespace picturegen
