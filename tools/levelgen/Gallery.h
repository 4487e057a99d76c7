#pragma once

// A contact sheet of level solutions for people to review a level set.

#include <string>
#include <vector>

namespace vantorelle::levelgen {

struct GalleryEntry {
    int number = 0;  // level number, counted from 1
    int width = 0;
    int height = 0;
    std::vector<bool> solution;
};

// Draws every entry's picture in a grid of tiles, each captioned with its number and size, and
// writes the sheet as PNG. False with `error` set when it cannot be drawn or written.
bool writeGallery(const std::vector<GalleryEntry>& entries, const std::string& path,
                  std::string& error);

}  // namespace vantorelle::levelgen
