/*
 * Renders an SVG file to RGBA pixels through librsvg and Cairo. renderSvg loads the document and
 * sets the resolution before asking for the size, which depends on it. wholePixels then checks the
 * scaled size, the document is drawn into a Cairo surface, and the pixels are converted one by
 * one. The deleters release the library objects on return and on a throw alike.
 */
#include "SvgRender.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

namespace sheetpack {
namespace {

struct HandleDeleter {
    void operator()(RsvgHandle* handle) const { g_object_unref(handle); }
};
struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDeleter {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

// Takes ownership of the error: the text is copied before the error is freed, so the caller must
// not use the pointer afterwards.
std::string takeMessage(GError* error) {
    std::string message = error ? error->message : "unknown error";
    if (error) {
        g_error_free(error);
    }
    return message;
}

int wholePixels(const std::filesystem::path& file, double points, double scale) {
    const double pixels = points * scale;
    const double rounded = std::round(pixels);
    // The tolerance absorbs floating-point noise. A size of 33.5 passes at scale 2, as 67 pixels,
    // and fails at scale 1. A size that rounds to zero fails too.
    if (rounded < 1 || std::abs(pixels - rounded) > 1e-6) {
        throw std::runtime_error(file.string() + ": size " + std::to_string(points) +
                                 " is not a whole number of pixels at scale " +
                                 std::to_string(scale));
    }
    return static_cast<int>(rounded);
}

}  // namespace

Image renderSvg(const std::filesystem::path& file, double scale) {
    GError* error = nullptr;
    std::unique_ptr<RsvgHandle, HandleDeleter> handle(
        rsvg_handle_new_from_file(file.c_str(), &error));
    if (!handle) {
        throw std::runtime_error(file.string() + ": " + takeMessage(error));
    }
    // Points are CSS pixels at 96 dpi, so "width=120" means 120 points.
    rsvg_handle_set_dpi(handle.get(), 96.0);
    gdouble w = 0;
    gdouble h = 0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &w, &h)) {
        throw std::runtime_error(file.string() + ": the document needs a width and a height");
    }
    const int width = wholePixels(file, w, scale);
    const int height = wholePixels(file, h, scale);

    std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    std::unique_ptr<cairo_t, ContextDeleter> cr(cairo_create(surface.get()));
    const RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
    if (!rsvg_handle_render_document(handle.get(), cr.get(), &viewport, &error)) {
        throw std::runtime_error(file.string() + ": " + takeMessage(error));
    }
    // Cairo asks for a flush before the pixel memory is read directly.
    cairo_surface_flush(surface.get());

    // Cairo holds premultiplied native-endian ARGB words; PNG wants straight RGBA bytes.
    Image image(width, height);
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < height; ++y) {
        // The stride is in bytes and may exceed four times the width, so rows are found through
        // it.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t argb = row[x];
            const unsigned a = argb >> 24;
            std::uint8_t* out = image.pixel(x, y);
            if (a == 0) {
                // Such a pixel carries no colour, and skipping it avoids a division by zero below.
                continue;
            }
            const unsigned channels[3] = {(argb >> 16) & 0xff, (argb >> 8) & 0xff, argb & 0xff};
            for (int c = 0; c < 3; ++c) {
                // Undoes the premultiplication, and adding half of alpha rounds to nearest: a
                // channel of 64 at alpha 128 gives (16320 + 64) / 128 = 128.
                out[c] = static_cast<std::uint8_t>((channels[c] * 255 + a / 2) / a);
            }
            out[3] = static_cast<std::uint8_t>(a);
        }
    }
    return image;
}

}  // namespace sheetpack
