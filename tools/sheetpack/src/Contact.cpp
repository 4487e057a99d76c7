/*
 * Lays out pictures on one dark grey page with cairo and hands the page back as a plain image. The
 * sheet is sized from the number of entries first, then each cell is painted in turn: checker,
 * picture, name, size. Pixels cross into cairo's premultiplied format through toSurface and come
 * back through fromSurface, which relies on the page having been painted opaque before anything
 * else.
 */
#include "Contact.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace sheetpack {
namespace {

constexpr int kColumns = 8;
// Room below a cell for two lines of text, whose baselines sit 12 and 25 pixels under the cell.
constexpr int kCaption = 30;
constexpr int kGap = 8;

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDeleter {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// Cairo blends correctly only if colour is already multiplied by alpha, so the straight RGBA is
// converted here.
Surface toSurface(const Image& image) {
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height));
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    // Cairo may pad rows, so they are stepped by its stride in bytes, not by width * 4.
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < image.height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* p = image.pixel(x, y);
            const unsigned a = p[3];
            // Adding 127 rounds to nearest: c = 201 with a = 128 gives 25855 / 255 = 101, where
            // plain division would give 100.
            auto pre = [a](unsigned c) { return (c * a + 127) / 255; };
            row[x] = (a << 24) | (pre(p[0]) << 16) | (pre(p[1]) << 8) | pre(p[2]);
        }
    }
    // Tells cairo that the pixels were changed behind its back, which it requires before drawing
    // from the surface again.
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

// Colours are copied without dividing by alpha, which is right only for an opaque surface.
Image fromSurface(cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    Image image(width, height);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = image.pixel(x, y);
            p[0] = (row[x] >> 16) & 0xff;
            p[1] = (row[x] >> 8) & 0xff;
            p[2] = row[x] & 0xff;
            p[3] = 255;  // the page is opaque
        }
    }
    return image;
}

}  // namespace

Image contactSheet(const std::vector<ContactEntry>& entries, int cell) {
    const int count = static_cast<int>(entries.size());
    // Short lists get a narrower page, and the lower bound of 1 keeps the division below valid for
    // an empty list. Ten entries give 8 columns and (10 + 7) / 8 = 2 rows.
    const int columns = std::max(1, std::min(kColumns, count));
    const int rows = std::max(1, (count + columns - 1) / columns);
    const int pitchX = cell + kGap;
    const int pitchY = cell + kCaption + kGap;
    // The extra gap closes the right and bottom edges, as each pitch already includes one gap.
    Surface page(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, columns * pitchX + kGap,
                                            rows * pitchY + kGap));
    std::unique_ptr<cairo_t, ContextDeleter> cr(cairo_create(page.get()));
    cairo_set_source_rgb(cr.get(), 0.16, 0.16, 0.16);
    cairo_paint(cr.get());
    cairo_select_font_face(cr.get(), "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr.get(), 11);

    for (int i = 0; i < count; ++i) {
        const int x0 = kGap + (i % columns) * pitchX;
        const int y0 = kGap + (i / columns) * pitchY;
        // Checker of 16-pixel squares in two middle greys.
        for (int cy = 0; cy < cell; cy += 16) {
            for (int cx = 0; cx < cell; cx += 16) {
                const bool dark = ((cx + cy) / 16) % 2 != 0;
                const double g = dark ? 0.42 : 0.58;
                cairo_set_source_rgb(cr.get(), g, g, g);
                // Squares at the far edges are cut to the cell: with cell = 40 the last one starts
                // at 32 and is 8 wide.
                cairo_rectangle(cr.get(), x0 + cx, y0 + cy, std::min(16, cell - cx),
                                std::min(16, cell - cy));
                cairo_fill(cr.get());
            }
        }
        const Image& image = entries[i].image;
        // Capped at 1, so small pictures keep their true size. A 400 x 200 picture in a cell of
        // 100 is scaled by 0.25 to 100 x 50 and starts 25 pixels down.
        const double scale = std::min(1.0, std::min(static_cast<double>(cell) / image.width,
                                                    static_cast<double>(cell) / image.height));
        Surface picture = toSurface(image);
        // The save and restore pair keeps this picture's shift and scale from moving the caption
        // and later cells.
        cairo_save(cr.get());
        cairo_translate(cr.get(), x0 + (cell - image.width * scale) / 2,
                        y0 + (cell - image.height * scale) / 2);
        cairo_scale(cr.get(), scale, scale);
        cairo_set_source_surface(cr.get(), picture.get(), 0, 0);
        cairo_paint(cr.get());
        cairo_restore(cr.get());

        cairo_set_source_rgb(cr.get(), 0.92, 0.92, 0.92);
        cairo_move_to(cr.get(), x0, y0 + cell + 12);
        cairo_show_text(cr.get(), entries[i].name.c_str());
        const std::string size = std::to_string(image.width) + " x " + std::to_string(image.height);
        cairo_set_source_rgb(cr.get(), 0.65, 0.65, 0.65);
        cairo_move_to(cr.get(), x0, y0 + cell + 25);
        cairo_show_text(cr.get(), size.c_str());
    }
    return fromSurface(page.get());
}

}  // namespace sheetpack
