#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sheetpack {

// A picture in straight (not premultiplied) 8-bit RGBA, rows top to bottom.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    Image() = default;
    Image(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4, 0) {}

    std::uint8_t* pixel(int x, int y) {
        return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    }
    const std::uint8_t* pixel(int x, int y) const {
        return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    }
    std::uint8_t alpha(int x, int y) const { return pixel(x, y)[3]; }
};

// Both throw std::runtime_error with the file name on failure. Writing goes through a
// temporary file and a rename, so an interrupted build never leaves a half-written PNG.
Image readPng(const std::filesystem::path& file);
void writePng(const std::filesystem::path& file, const Image& image);

// Writes text through a temporary file and a rename.
void writeTextFile(const std::filesystem::path& file, const std::string& text);

}  // namespace sheetpack
