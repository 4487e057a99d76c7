/*
 * Rasterises an SVG once at a large size and then answers how much ink falls in any rectangle of
 * it, so one master serves boards of every size. render() draws the document, reduces it to one
 * ink value a pixel, crops it to the inked bounds and stores running sums in a table. coverage()
 * lays a board's cells over that table through integral(), and detail() measures a coverage of
 * fixed size. The table is filled only in render().
 */
#include "SvgRaster.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace picturegen {

namespace {

// Alpha below this is anti-aliasing fuzz, not ink, when finding the drawing's bounds.
constexpr int kInkAlpha = 40;
// Dark ink: a pixel this dark (luminance 0 to 1) or darker is ink, one this light or lighter is
// a fill; between them it fades.
constexpr double kDarkFrom = 0.25;
constexpr double kLightFrom = 0.45;

// The ink of each pixel, 0 to 255, as one byte a pixel (width x height, no padding).
std::vector<unsigned char> inkOf(cairo_surface_t* surface, SvgMaster::Ink ink) {
    // The surface must match the ink mode, as render() creates it: A8 for Alpha, ARGB32 otherwise.
    // Rows are stepped by cairo's stride, which may exceed the row's own bytes.
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    std::vector<unsigned char> out(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (ink == SvgMaster::Ink::Alpha) {
                out[static_cast<std::size_t>(y) * w + x] = data[y * stride + x];
                continue;
            }
            // ARGB32, premultiplied, native endian: one 32-bit word a pixel.
            std::uint32_t px = 0;
            std::memcpy(&px, data + y * stride + 4 * x, sizeof px);
            const double a = ((px >> 24) & 0xff) / 255.0;
            // A clear pixel keeps the 0 it was created with; going on would divide by zero alpha.
            if (a <= 0) {
                continue;
            }
            // Dividing by alpha undoes the premultiplication. Otherwise a half transparent white
            // would read as mid grey and pass for partly dark.
            const double r = ((px >> 16) & 0xff) / 255.0 / a;
            const double g = ((px >> 8) & 0xff) / 255.0 / a;
            const double b = (px & 0xff) / 255.0 / a;
            const double luminance = 0.2126 * r + 0.7152 * g + 0.0722 * b;
            // Luminance 0.35 lies midway between the limits and gives about half ink; white clamps
            // to 0 and black to 1.
            const double dark =
                std::clamp((kLightFrom - luminance) / (kLightFrom - kDarkFrom), 0.0, 1.0);
            out[static_cast<std::size_t>(y) * w + x] =
                static_cast<unsigned char>(std::lround(255.0 * a * dark));
        }
    }
    return out;
}

}  // namespace

// Gives nothing when the SVG can't be parsed, has no positive pixel size, fails to draw or leaves
// no visible ink. The handle and surface are released by hand, so each early return must free what
// is held by then.
std::optional<SvgMaster> SvgMaster::render(const std::string& svg, int side, Ink ink) {
    GError* error = nullptr;
    RsvgHandle* handle =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
    if (handle == nullptr) {
        g_clear_error(&error);
        return std::nullopt;
    }
    double docW = 0;
    double docH = 0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &docW, &docH) || docW <= 0 || docH <= 0) {
        g_object_unref(handle);
        return std::nullopt;
    }
    // The longer side becomes `side` pixels: a 20 x 24 document at side 480 is scaled by 20 to 400
    // x 480. A very thin one still gets at least one pixel across.
    const double scale = side / std::max(docW, docH);
    const int canvasW = std::max(1, static_cast<int>(std::lround(docW * scale)));
    const int canvasH = std::max(1, static_cast<int>(std::lround(docH * scale)));
    cairo_surface_t* surface = cairo_image_surface_create(
        ink == Ink::Alpha ? CAIRO_FORMAT_A8 : CAIRO_FORMAT_ARGB32, canvasW, canvasH);
    cairo_t* cr = cairo_create(surface);
    const RsvgRectangle viewport{0, 0, static_cast<double>(canvasW), static_cast<double>(canvasH)};
    const bool drawn = rsvg_handle_render_document(handle, cr, &viewport, &error);
    cairo_destroy(cr);
    g_object_unref(handle);
    g_clear_error(&error);
    if (!drawn) {
        cairo_surface_destroy(surface);
        return std::nullopt;
    }
    // Cairo must finish pending drawing before the pixels are read directly. inkOf() copies them,
    // so the surface can go right after.
    cairo_surface_flush(surface);
    const std::vector<unsigned char> inked = inkOf(surface, ink);
    cairo_surface_destroy(surface);
    const unsigned char* data = inked.data();
    const int stride = canvasW;
    // The bounds start inside out, so x1 stays -1 when no pixel counts as ink.
    int x0 = canvasW, y0 = canvasH, x1 = -1, y1 = -1;
    for (int y = 0; y < canvasH; ++y) {
        for (int x = 0; x < canvasW; ++x) {
            if (data[y * stride + x] >= kInkAlpha) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
        }
    }
    if (x1 < 0) {
        return std::nullopt;
    }
    SvgMaster master;
    master.width_ = x1 - x0 + 1;
    master.height_ = y1 - y0 + 1;
    // One extra row and column of zeros lets sums start at the edge without special cases. Entry
    // (x, y) holds the ink of all pixels left of x and above y, so a solid 2 x 2 drawing ends in
    // 4.
    const int tw = master.width_ + 1;
    master.table_.assign(static_cast<std::size_t>(tw) * (master.height_ + 1), 0.0);
    for (int y = 0; y < master.height_; ++y) {
        double row = 0;
        for (int x = 0; x < master.width_; ++x) {
            row += data[(y + y0) * stride + x + x0] / 255.0;
            master.table_[static_cast<std::size_t>(y + 1) * tw + x + 1] =
                master.table_[static_cast<std::size_t>(y) * tw + x + 1] + row;
        }
    }
    return master;
}

// Ink between the top left corner and the point (x, y), in master pixels. Points outside are
// clamped to the drawing, so the space around it adds no ink.
double SvgMaster::integral(double x, double y) const {
    x = std::clamp(x, 0.0, static_cast<double>(width_));
    y = std::clamp(y, 0.0, static_cast<double>(height_));
    // At the far edge the last pixel is used with a fraction of 1, which keeps ix + 1 and iy + 1
    // inside the table.
    const int ix = std::min(static_cast<int>(x), width_ - 1);
    const int iy = std::min(static_cast<int>(y), height_ - 1);
    const double fx = x - ix;
    const double fy = y - iy;
    const int tw = width_ + 1;
    auto at = [&](int cx, int cy) { return table_[static_cast<std::size_t>(cy) * tw + cx]; };
    // The table is bilinear inside each pixel, so this is exact for the pixel image.
    return (1 - fx) * (1 - fy) * at(ix, iy) + fx * (1 - fy) * at(ix + 1, iy) +
           (1 - fx) * fy * at(ix, iy + 1) + fx * fy * at(ix + 1, iy + 1);
}

Coverage SvgMaster::coverage(int width, int height) const {
    Coverage c;
    c.width = width;
    c.height = height;
    const int cellsW = width * kReferenceScale;
    const int cellsH = height * kReferenceScale;
    double fitW = cellsW;
    double fitH = cellsH;
    // The drawing fills the axis that limits it, and the other may be stretched by up to
    // kMaxStretch, never past the board. At aspect 2 on 80 x 80 cells the width is 80 and the
    // height 40 times kMaxStretch, at most 80.
    if (aspect() * cellsH > cellsW) {
        fitH = std::min<double>(cellsH, cellsW / aspect() * kMaxStretch);
    } else {
        fitW = std::min<double>(cellsW, cellsH * aspect() * kMaxStretch);
    }
    const double offX = (cellsW - fitW) / 2;
    const double offY = (cellsH - fitH) / 2;
    const double perCellX = width_ / fitW;  // master pixels per reference cell
    const double perCellY = height_ / fitH;
    const double cellArea = perCellX * perCellY;
    std::vector<float> cells(static_cast<std::size_t>(cellsW) * cellsH, 0.0f);
    for (int y = 0; y < cellsH; ++y) {
        const double my0 = (y - offY) * perCellY;
        const double my1 = my0 + perCellY;
        for (int x = 0; x < cellsW; ++x) {
            const double mx0 = (x - offX) * perCellX;
            const double mx1 = mx0 + perCellX;
            // Ink of one cell from its four corners. Cells in the centring margin have all corners
            // clamped to the same edge and come out as 0.
            const double ink =
                integral(mx1, my1) - integral(mx0, my1) - integral(mx1, my0) + integral(mx0, my0);
            cells[static_cast<std::size_t>(y) * cellsW + x] =
                static_cast<float>(std::clamp(ink / cellArea, 0.0, 1.0));
        }
    }
    c.reference = Grid(cellsW, cellsH);
    c.blocks.assign(static_cast<std::size_t>(width) * height, 0.0f);
    constexpr float kPerBlock = kReferenceScale * kReferenceScale;
    for (int y = 0; y < cellsH; ++y) {
        for (int x = 0; x < cellsW; ++x) {
            const float v = cells[static_cast<std::size_t>(y) * cellsW + x];
            // The reference is cut to black or white at half cover, while a block adds up the
            // uncut values and so ends as the mean of its cells.
            c.reference.bits[c.reference.index(x, y)] = v >= 0.5f ? 1 : 0;
            c.blocks[static_cast<std::size_t>(y / kReferenceScale) * width + x / kReferenceScale] +=
                v / kPerBlock;
        }
    }
    c.glyphWidth = fitW / kReferenceScale;
    c.glyphHeight = fitH / kReferenceScale;
    return c;
}

// Outline length against the root of the black area, which doesn't depend on size: a square gives
// 40 / 10 = 4 at side 10 and 80 / 20 = 4 at side 20. Thin or broken shapes score higher.
double SvgMaster::detail() const {
    constexpr int kSide = 48;
    // The longer side is 48 cells and the other follows the aspect, so an aspect of 3 gives 48 x
    // 16.
    const int w = aspect() >= 1 ? kSide : std::max(1, static_cast<int>(kSide * aspect()));
    const int h = aspect() >= 1 ? std::max(1, static_cast<int>(kSide / aspect())) : kSide;
    const Coverage c = coverage(w, h);
    // A white ring one cell wide keeps ink at the drawing's bounds off the grid's own edge.
    Grid padded(w + 2, h + 2);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            padded.bits[padded.index(x + 1, y + 1)] = c.at(x, y) >= 0.5f ? 1 : 0;
        }
    }
    const int black = padded.blackCount();
    // Strokes too thin to half cover any cell leave no black; the huge value then ranks the
    // drawing as extremely detailed and avoids dividing by zero.
    return black == 0 ? 1e9 : boundaryEdges(padded) / std::sqrt(static_cast<double>(black));
}

}  // namespace picturegen
