/*
 * Reads and writes PNG files through libpng's simplified API, and writes text files. Both writers
 * fill a temporary file beside the target and then call replace to rename it over the target, so
 * the old file stays in place until the new one is complete. Failures are reported as exceptions.
 */
#include "Image.h"

#include <png.h>

#include <fstream>
#include <stdexcept>
#include <string>

namespace sheetpack {
namespace {

// Appends to the whole name, so "a.png" becomes "a.png.tmp". Staying in the same directory lets
// the rename work without crossing file systems.
std::filesystem::path temporaryFor(const std::filesystem::path& file) {
    auto tmp = file;
    tmp += ".tmp";
    return tmp;
}

void replace(const std::filesystem::path& tmp, const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        throw std::runtime_error(file.string() + ": cannot replace: " + ec.message());
    }
}

}  // namespace

Image readPng(const std::filesystem::path& file) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, file.c_str())) {
        std::string message = png.message;
        png_image_free(&png);
        throw std::runtime_error(file.string() + ": " + message);
    }
    // Set between the two read calls, this makes libpng convert whatever the file holds to four
    // 8-bit channels, the layout the buffer is sized for.
    png.format = PNG_FORMAT_RGBA;
    Image image(static_cast<int>(png.width), static_cast<int>(png.height));
    // A row stride of 0 means tightly packed rows, as in Image.
    if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
        std::string message = png.message;
        png_image_free(&png);
        throw std::runtime_error(file.string() + ": " + message);
    }
    return image;
}

void writePng(const std::filesystem::path& file, const Image& image) {
    // Checked before the casts to unsigned and before a temporary file exists.
    if (image.width <= 0 || image.height <= 0) {
        throw std::runtime_error(file.string() + ": empty image");
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    const auto tmp = temporaryFor(file);
    if (!png_image_write_to_file(&png, tmp.c_str(), 0, image.rgba.data(), 0, nullptr)) {
        std::string message = png.message;
        png_image_free(&png);
        std::error_code ec;
        std::filesystem::remove(tmp, ec);
        throw std::runtime_error(file.string() + ": " + message);
    }
    replace(tmp, file);
}

void writeTextFile(const std::filesystem::path& file, const std::string& text) {
    const auto tmp = temporaryFor(file);
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        // Pushes out buffered text so that a failed write shows in the stream state tested next.
        out.flush();
        if (!out) {
            throw std::runtime_error(tmp.string() + ": cannot write");
        }
    }
    // The block above has closed the stream by now, so the rename acts on a finished file.
    replace(tmp, file);
}

}  // namespace sheetpack
