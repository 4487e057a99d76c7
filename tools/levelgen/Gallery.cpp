/*
 * Renders level solutions as small black-and-white pictures on one PNG sheet. The grid size
 * follows from the number of entries and is checked against the surface limit before a surface is
 * created; each entry is then drawn into its own tile. The cairo context carries the font and
 * antialiasing chosen for the sheet into the tile drawing, so that setup has to come first.
 */
#include "tools/levelgen/Gallery.h"

#include <cairo.h>

#include <algorithm>
#include <cstdio>

namespace vantorelle::levelgen {
namespace {

constexpr int kColumns = 16;
constexpr int kPicture = 120;  // the longest side of a picture, in pixels at most
constexpr int kCaption = 18;
constexpr int kMargin = 10;
constexpr int kTileWidth = kPicture + 2 * kMargin;
constexpr int kTileHeight = kPicture + kCaption + 2 * kMargin;
// Cairo's image surfaces stop at 32767 pixels a side.
constexpr int kMaxRows = 32767 / kTileHeight;

void drawEntry(cairo_t* cr, const GalleryEntry& entry, int x, int y) {
    const int longest = std::max(entry.width, entry.height);
    // Whole pixels per block keep the blocks equal in size: a longest side of 25 gives 120 / 25 =
    // 4, so that side takes 100 pixels. The inner max avoids a division by zero for an empty
    // entry.
    const int cell = std::max(1, kPicture / std::max(1, longest));
    const int left = x + kMargin + (kPicture - cell * entry.width) / 2;
    const int top = y + kMargin;
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, left, top, cell * entry.width, cell * entry.height);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (int row = 0; row < entry.height; ++row) {
        for (int col = 0; col < entry.width; ++col) {
            const std::size_t block = static_cast<std::size_t>(row) * entry.width + col;
            // Blocks past the end of a short solution stay white.
            if (block < entry.solution.size() && entry.solution[block]) {
                cairo_rectangle(cr, left + col * cell, top + row * cell, cell, cell);
            }
        }
    }
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.55, 0.55, 0.55);
    cairo_set_line_width(cr, 1);
    // The half-pixel offset puts the one-pixel line on the pixels just outside the picture, so the
    // frame covers no block.
    cairo_rectangle(cr, left - 0.5, top - 0.5, cell * entry.width + 1, cell * entry.height + 1);
    cairo_stroke(cr);

    char caption[64];
    std::snprintf(caption, sizeof caption, "%d  %dx%d", entry.number, entry.width, entry.height);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    cairo_move_to(cr, x + kMargin, y + kMargin + kPicture + kCaption - 4);
    cairo_show_text(cr, caption);
}

}  // namespace

bool writeGallery(const std::vector<GalleryEntry>& entries, const std::string& path,
                  std::string& error) {
    // An empty list counts as one blank tile, which also keeps the divisor below from being zero.
    const int count = std::max<int>(1, static_cast<int>(entries.size()));
    const int columns = std::min(kColumns, count);
    // Rounds up: 20 entries in 16 columns take (20 + 15) / 16 = 2 rows.
    const int rows = (count + columns - 1) / columns;
    if (rows > kMaxRows) {
        error = "too many levels for one sheet (" + std::to_string(entries.size()) + ")";
        return false;
    }
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, columns * kTileWidth, rows * kTileHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.93, 0.93, 0.9);
    cairo_paint(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 12);
    for (std::size_t at = 0; at < entries.size(); ++at) {
        const int column = static_cast<int>(at) % columns;
        const int row = static_cast<int>(at) / columns;
        drawEntry(cr, entries[at], column * kTileWidth, row * kTileHeight);
    }
    cairo_destroy(cr);
    // Written beside the target and renamed, so a failed run leaves no half-written sheet.
    const std::string temporary = path + ".tmp";
    // A surface that could not be created keeps its error status through the drawing calls, so
    // this check reports that as well as a failed write.
    const cairo_status_t status = cairo_surface_write_to_png(surface, temporary.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        error = path + ": " +
                (status != CAIRO_STATUS_SUCCESS ? cairo_status_to_string(status) : "cannot write");
        return false;
    }
    return true;
}

}  // namespace vantorelle::levelgen
