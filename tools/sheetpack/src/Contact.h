#pragma once

#include <string>
#include <vector>

#include "Image.h"

namespace sheetpack {

struct ContactEntry {
    std::string name;
    Image image;
};

// A review page: every picture in a cell on a two-tone checker (so white, dark and
// translucent art all show), shrunk to fit the cell when larger, with its name and pixel size
// below it.
Image contactSheet(const std::vector<ContactEntry>& entries, int cell);

}  // namespace sheetpack
