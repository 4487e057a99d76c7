/*
 * Draws boards into an 8-bit grey image in memory and saves it as a PNG. Both public functions
 * work out the sheet size first, fill a white canvas through drawGrid and drawText, and pass it to
 * writePng, whose result they return. One sheet scales each picture to fill its cell, the other
 * keeps a single block size so that boards can be compared.
 */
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

// One byte per pixel, row after row without padding, 0 black and 255 white; gray must hold width *
// height bytes.
struct Canvas {
    int width;
    int height;
    std::vector<unsigned char> gray;

    // Pixels outside the image are dropped, so drawing code may run over an edge without checking.
    void set(int x, int y, unsigned char v) {
        if (x >= 0 && y >= 0 && x < width && y < height) {
            gray[static_cast<std::size_t>(y) * width + x] = v;
        }
    }
};

// Sets the pixel size on the caller's face and leaves it changed. Each byte is looked up as one
// character code, which suits the digits passed here; a character that fails to load is skipped
// and takes no space.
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
                    // Coverage is turned into darkness without blending in what lies below, so
                    // text belongs on the white background: cover 255 gives black, 55 gives 200.
                    canvas.set(px, py, static_cast<unsigned char>(255 - cover));
                }
            }
        }
        // The advance is in 1/64 pixel, so 640 moves the pen 10 pixels.
        x += static_cast<int>(face->glyph->advance.x >> 6);
    }
}

bool writePng(const Canvas& canvas, const std::string& path, std::string* error) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) {
        if (error != nullptr) {
            *error = "cannot write " + path;
        }
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back to this setjmp, so a failure in any later png call
    // also ends in this branch. The null test comes first because png_jmpbuf needs a valid png.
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
        // Canvas rows already have the 8-bit grey layout declared in the header, so they go out
        // without conversion.
        png_write_row(png, &canvas.gray[static_cast<std::size_t>(y) * canvas.width]);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Walks over pixels and divides by block to find the cell: with block 13, pixels 13 to 25 belong
// to cell 1.
void drawGrid(Canvas& canvas, const Grid& grid, int block, int ox, int oy) {
    for (int y = 0; y < grid.height * block; ++y) {
        for (int x = 0; x < grid.width * block; ++x) {
            // Lines take the first pixel row and column of an empty cell. Below 4 pixels they
            // would cover too much of it; at block 1 every pixel would be a line.
            const bool line = block >= 4 && (x % block == 0 || y % block == 0);
            const unsigned char v = grid.at(x / block, y / block) ? 0 : (line ? 215 : 250);
            canvas.set(ox + x, oy + y, v);
        }
    }
}

}  // namespace

bool writeContactSheet(const std::vector<PictureLine>& pictures, int firstNumber, FT_Face caption,
                       const std::string& path, std::string* error) {
    const int cell = kPictureArea + 2 * kPad;
    // Rounds up, so 23 pictures take 3 rows. No pictures still give one row, as a PNG cannot have
    // zero height.
    const int rows = std::max(1, (static_cast<int>(pictures.size()) + kColumns - 1) / kColumns);
    Canvas canvas{kColumns * cell, rows * (cell + kCaption),
                  std::vector<unsigned char>(
                      static_cast<std::size_t>(kColumns * cell) * rows * (cell + kCaption), 255)};
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const Grid& grid = pictures[i].grid;
        // The largest whole block that fits the longer side, which must be above zero: a 15 by 15
        // grid gets 200 / 15 = 13, covers 195 pixels and is shifted by 2 to sit centred.
        const int block = std::max(1, kPictureArea / std::max(grid.width, grid.height));
        const int ox =
            static_cast<int>(i % kColumns) * cell + kPad + (kPictureArea - block * grid.width) / 2;
        const int top = static_cast<int>(i / kColumns) * (cell + kCaption);
        const int oy = top + kCaption + kPad + (kPictureArea - block * grid.height) / 2;
        drawGrid(canvas, grid, block, ox, oy);
        if (caption != nullptr) {
            drawText(canvas, caption, std::to_string(firstNumber + static_cast<int>(i)),
                     static_cast<int>(i % kColumns) * cell + kPad, top + kCaption - 2);
        }
    }

    return writePng(canvas, path, error);
}

bool writeStripSheet(const std::vector<std::vector<Grid>>& strips, int firstNumber, FT_Face caption,
                     const std::string& path, std::string* error) {
    // Blocks at one fixed size, so a board's size shows as it would on the phone: larger
    // boards are larger pictures, not finer ones.
    constexpr int kBlock = 4;
    constexpr int kGap = 8;
    constexpr int kStripColumns = 3;
    int stripWidth = 0;
    int stripHeight = 0;
    // Measures first, since the widest strip and the tallest board set one cell size for the whole
    // sheet. Boards 10 and 15 blocks wide make a strip of 40 + 8 + 60 + 8 = 116 pixels.
    for (const auto& strip : strips) {
        int width = 0;
        for (const Grid& grid : strip) {
            width += grid.width * kBlock + kGap;
            stripHeight = std::max(stripHeight, grid.height * kBlock);
        }
        stripWidth = std::max(stripWidth, width);
    }
    const int cellWidth = stripWidth + 3 * kGap;
    const int cellHeight = stripHeight + kCaption + kGap;
    const int rows =
        std::max(1, (static_cast<int>(strips.size()) + kStripColumns - 1) / kStripColumns);
    Canvas canvas{
        kStripColumns * cellWidth, rows * cellHeight,
        std::vector<unsigned char>(
            static_cast<std::size_t>(kStripColumns * cellWidth) * rows * cellHeight, 255)};
    for (std::size_t i = 0; i < strips.size(); ++i) {
        const int left = static_cast<int>(i % kStripColumns) * cellWidth + kGap;
        const int top = static_cast<int>(i / kStripColumns) * cellHeight;
        int x = left;
        for (const Grid& grid : strips[i]) {
            // Boards stand on a common bottom line: with a strip height of 60, a board 10 blocks
            // high is 40 pixels tall and starts 20 pixels lower.
            drawGrid(canvas, grid, kBlock, x, top + kCaption + stripHeight - grid.height * kBlock);
            x += grid.width * kBlock + kGap;
        }
        if (caption != nullptr) {
            drawText(canvas, caption, std::to_string(firstNumber + static_cast<int>(i)), left,
                     top + kCaption - 4);
        }
    }
    return writePng(canvas, path, error);
}

}  // namespace picturegen
