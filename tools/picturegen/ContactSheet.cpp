#include "ContactSheet.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace picturegen {

namespace {

constexpr int kColumns = 10;
constexpr int kPictureArea = 200;  // pixels available for the picture in a cell
constexpr int kCaption = 22;
constexpr int kPad = 10;

struct Canvas {
    int width;
    int height;
    std::vector<unsigned char> gray;

    void set(int x, int y, unsigned char v) {
        if (x >= 0 && y >= 0 && x < width && y < height) {
            gray[static_cast<std::size_t>(y) * width + x] = v;
        }
    }
};

void drawText(Canvas& canvas, FT_Face face, const std::string& text, int x, int baseline) {
    FT_Set_Pixel_Sizes(face, 0, 16);
    for (char c : text) {
        if (FT_Load_Char(face, static_cast<unsigned char>(c), FT_LOAD_RENDER) != 0) {
            continue;
        }
        const FT_Bitmap& b = face->glyph->bitmap;
        for (unsigned row = 0; row < b.rows; ++row) {
            for (unsigned col = 0; col < b.width; ++col) {
                const unsigned char cover = b.buffer[row * static_cast<unsigned>(b.pitch) + col];
                if (cover > 0) {
                    const int px = x + face->glyph->bitmap_left + static_cast<int>(col);
                    const int py = baseline - face->glyph->bitmap_top + static_cast<int>(row);
                    canvas.set(px, py, static_cast<unsigned char>(255 - cover));
                }
            }
        }
        x += static_cast<int>(face->glyph->advance.x >> 6);
    }
}

}  // namespace

bool writeContactSheet(const std::vector<PictureLine>& pictures, int firstNumber, FT_Face caption,
                       const std::string& path, std::string* error) {
    const int cell = kPictureArea + 2 * kPad;
    const int rows = std::max(1, (static_cast<int>(pictures.size()) + kColumns - 1) / kColumns);
    Canvas canvas{kColumns * cell, rows * (cell + kCaption),
                  std::vector<unsigned char>(
                      static_cast<std::size_t>(kColumns * cell) * rows * (cell + kCaption), 255)};
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const Grid& grid = pictures[i].grid;
        const int block = std::max(1, kPictureArea / std::max(grid.width, grid.height));
        const int ox =
            static_cast<int>(i % kColumns) * cell + kPad + (kPictureArea - block * grid.width) / 2;
        const int top = static_cast<int>(i / kColumns) * (cell + kCaption);
        const int oy = top + kCaption + kPad + (kPictureArea - block * grid.height) / 2;
        for (int y = 0; y < grid.height * block; ++y) {
            for (int x = 0; x < grid.width * block; ++x) {
                const bool line = block >= 4 && (x % block == 0 || y % block == 0);
                const unsigned char v = grid.at(x / block, y / block) ? 0 : (line ? 215 : 250);
                canvas.set(ox + x, oy + y, v);
            }
        }
        if (caption != nullptr) {
            drawText(canvas, caption, std::to_string(firstNumber + static_cast<int>(i)),
                     static_cast<int>(i % kColumns) * cell + kPad, top + kCaption - 2);
        }
    }

    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) {
        if (error != nullptr) {
            *error = "cannot write " + path;
        }
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        if (error != nullptr) {
            *error = "PNG encoding failed for " + path;
        }
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(canvas.width),
                 static_cast<png_uint_32>(canvas.height), 8, PNG_COLOR_TYPE_GRAY,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < canvas.height; ++y) {
        png_write_row(png, &canvas.gray[static_cast<std::size_t>(y) * canvas.width]);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace picturegen
