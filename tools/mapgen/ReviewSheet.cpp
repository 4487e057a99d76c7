/*
 * Paints one generated map page into an in-memory Cairo image and saves it as a PNG.
 * writeReviewSheet owns the surface and the drawing context and lends the context to a Sheet,
 * which paints layer by layer and asks Frames for SVG artwork, falling back to flat shapes when
 * Frames returns false. Item positions count upwards from the page's bottom, so they go through
 * Sheet::top before reaching Cairo. The items are painted twice, in place and moved up by one page
 * step, and the second pass fills the overlap band. Drawing errors stay in the Cairo context and
 * are checked once, after all the drawing.
 */
#include "tools/mapgen/ReviewSheet.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cstdio>
#include <map>
#include <memory>

namespace vantorelle::mapgen {
namespace {

// The markers shown: a few passed levels, the current one, then locked ones.
constexpr std::size_t kPassedShown = 8;

struct Rgb {
    double r, g, b;
};

// Cairo takes colour channels from 0 to 1, so the 8-bit values are divided by 255.
constexpr Rgb kGround{216 / 255.0, 216 / 255.0, 216 / 255.0};
constexpr Rgb kDark{46 / 255.0, 46 / 255.0, 46 / 255.0};
constexpr Rgb kGrey{166 / 255.0, 166 / 255.0, 166 / 255.0};
constexpr Rgb kBlue{0, 102 / 255.0, 1};
constexpr Rgb kYellow{1, 194 / 255.0, 51 / 255.0};
constexpr Rgb kGreen{0.36, 0.62, 0.32};

void setColour(cairo_t* cr, Rgb c, double alpha = 1) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

// The SVG sources of the frames, loaded on first use; a missing one stays null.
class Frames {
public:
    explicit Frames(std::string directory) : directory_(std::move(directory)) {}
    // Null entries record failed loads and hold no object, so only real handles are released.
    ~Frames() {
        for (auto& [name, handle] : handles_) {
            if (handle) {
                g_object_unref(handle);
            }
        }
    }
    // A copy would hold the same raw handles, and both destructors would release them.
    Frames(const Frames&) = delete;
    Frames& operator=(const Frames&) = delete;

    // Draws the frame into the box (cairo coordinates); false when it has no source.
    bool draw(cairo_t* cr, const std::string& name, double x, double y, double w, double h) {
        RsvgHandle* handle = load(name);
        if (!handle) {
            return false;
        }
        const RsvgRectangle viewport{x, y, w, h};
        GError* failure = nullptr;
        // A failed render returns false just as an absent source does, so the caller then paints
        // its plain shape over whatever was drawn. The error object is only freed, because the
        // result already tells the caller what to do.
        const bool drawn = rsvg_handle_render_document(handle, cr, &viewport, &failure);
        if (failure) {
            g_error_free(failure);
        }
        return drawn;
    }

private:
    RsvgHandle* load(const std::string& name) {
        const auto found = handles_.find(name);
        if (found != handles_.end()) {
            return found->second;
        }
        GError* failure = nullptr;
        RsvgHandle* handle =
            rsvg_handle_new_from_file((directory_ + "/" + name + ".svg").c_str(), &failure);
        if (failure) {
            g_error_free(failure);
        }
        // A null handle is stored too, so a name without a usable file is tried once and not again
        // for every dot or marker that asks for it.
        handles_[name] = handle;
        return handle;
    }

    std::string directory_;
    std::map<std::string, RsvgHandle*> handles_;
};

// Keeps references to the page and the frames and a borrowed context, so all three must outlive
// it.
class Sheet {
public:
    Sheet(const MapPage& page, cairo_t* cr, Frames& frames)
        : page_(page), cr_(cr), frames_(frames), height_(page.params.pageHeight) {}

    void draw() {
        setColour(cr_, kGround);
        cairo_paint(cr_);
        // The band goes down before any item, so it tints the ground and not the artwork on top of
        // it.
        drawOverlapBand();
        // The page, then the next page's bottom where it shows through the overlap.
        for (const double shift : {0.0, page_.params.pageStep()}) {
            // Each layer finishes both passes before the next layer starts, so a decoration of the
            // next page cannot cover this page's dots or markers. With a page height of 3488 the
            // second shift is 3288: an item 40 high with its bottom at 50 gets a Cairo y of 3488 -
            // 3338 - 40 = 110, inside the band. Items higher up the next page get a negative y and
            // are clipped by Cairo.
            for (const Decoration& decoration : page_.decorations) {
                drawDecoration(decoration, shift);
            }
        }
        for (const double shift : {0.0, page_.params.pageStep()}) {
            for (std::size_t i = 0; i < page_.dots.size(); ++i) {
                drawDot(page_.dots[i], shift);
            }
        }
        for (const double shift : {0.0, page_.params.pageStep()}) {
            for (std::size_t i = 0; i < page_.levels.size(); ++i) {
                drawMarker(i, shift);
            }
        }
    }

private:
    // Cairo's y runs down from the sheet's top.
    double top(double y, double h) const { return height_ - y - h; }

    void drawOverlapBand() {
        setColour(cr_, kDark, 0.08);
        cairo_rectangle(cr_, 0, 0, page_.params.width, kPageOverlap);
        cairo_fill(cr_);
        setColour(cr_, kDark, 0.6);
        const double dash[] = {8, 6};
        cairo_set_dash(cr_, dash, 2, 0);
        cairo_set_line_width(cr_, 2);
        cairo_move_to(cr_, 0, kPageOverlap);
        cairo_line_to(cr_, page_.params.width, kPageOverlap);
        cairo_stroke(cr_);
        // The dash pattern is context state; left on, it would also break up the outlines stroked
        // later around decorations and keep-out boxes.
        cairo_set_dash(cr_, nullptr, 0, 0);
        label("next page", 8, kPageOverlap - 8, 14, false);
    }

    void drawDecoration(const Decoration& decoration, double shift) {
        const double x = decoration.corner.x;
        const double y = top(decoration.corner.y + shift, decoration.size.height);
        const double w = decoration.size.width;
        const double h = decoration.size.height;
        // Frame numbers start at 1, so the first decoration gid maps to "map-decoration-1".
        const std::string name =
            "map-decoration-" + std::to_string(decoration.gid - kFirstDecorationGid + 1);
        if (frames_.draw(cr_, name, x, y, w, h)) {
            return;
        }
        setColour(cr_, kGreen, 0.5);
        cairo_rectangle(cr_, x, y, w, h);
        // Keeps the rectangle as the current path, so the stroke below outlines the same box.
        cairo_fill_preserve(cr_);
        setColour(cr_, kGreen);
        cairo_set_line_width(cr_, 2);
        cairo_stroke(cr_);
    }

    void drawDot(Point corner, double shift) {
        const Size size = page_.sizes.dot;
        const double y = top(corner.y + shift, size.height);
        if (frames_.draw(cr_, "map-level-path", corner.x, y, size.width, size.height)) {
            return;
        }
        setColour(cr_, kGrey);
        cairo_arc(cr_, corner.x + size.width / 2, y + size.height / 2, size.width / 2, 0, 2 * G_PI);
        cairo_fill(cr_);
    }

    void drawMarker(std::size_t index, double shift) {
        const Size size = page_.sizes.marker;
        const Point corner = page_.levels[index];
        const double x = corner.x;
        const double y = top(corner.y + shift, size.height);
        const bool onPage = shift == 0;
        // On this page indexes 0 to 7 take frame 2 (passed), index 8 takes frame 3 (current) and
        // later ones take frame 1 (locked). Markers of the next page are all locked, whatever
        // their index.
        const int kind = !onPage ? 1 : index < kPassedShown ? 2 : index == kPassedShown ? 3 : 1;
        if (!frames_.draw(cr_, "map-level-" + std::to_string(kind), x, y, size.width,
                          size.height)) {
            setColour(cr_, kind == 2 ? kBlue : kind == 3 ? kYellow : kGrey);
            cairo_arc(cr_, x + size.width / 2, y + size.height / 2, size.width / 2, 0, 2 * G_PI);
            cairo_fill(cr_);
        }
        // Where a friends' stack would stand.
        const Box keepOut = levelKeepOut(page_.levelCentre(index), page_.sizes);
        setColour(cr_, kDark, 0.35);
        cairo_set_line_width(cr_, 1);
        const double keepOutHeight = keepOut.top - keepOut.bottom;
        cairo_rectangle(cr_, keepOut.left, top(keepOut.bottom + shift, keepOutHeight),
                        keepOut.right - keepOut.left, keepOutHeight);
        cairo_stroke(cr_);
        // Cairo places text by its baseline, so the 7 points below the centre make the 20-point
        // digits look vertically centred. The number is the position within the page, so the
        // copies in the overlap band repeat this page's numbers.
        label(std::to_string(index + 1), x + size.width / 2, y + size.height / 2 + 7, 20, true);
    }

    void label(const std::string& text, double x, double y, double size, bool centred) {
        cairo_select_font_face(cr_, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr_, size);
        cairo_text_extents_t extents;
        cairo_text_extents(cr_, text.c_str(), &extents);
        setColour(cr_, kDark);
        // Ink starts x_bearing to the right of the pen, so centring has to subtract that as well.
        // For x = 100, a width of 20 and a bearing of 2, the pen starts at 88 and the ink covers
        // 90 to 110.
        cairo_move_to(cr_, centred ? x - extents.width / 2 - extents.x_bearing : x, y);
        cairo_show_text(cr_, text.c_str());
    }

    const MapPage& page_;
    cairo_t* cr_;
    Frames& frames_;
    double height_;
};

}  // namespace

bool writeReviewSheet(const MapPage& page, const std::string& artDirectory, const std::string& path,
                      std::string& error) {
    // One pixel per point, so page lengths serve directly as pixel lengths.
    const std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, page.params.width, page.params.pageHeight),
        cairo_surface_destroy);
    const std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(surface.get()),
                                                                cairo_destroy);
    {
        // The scope releases the SVG handles before the image is encoded.
        Frames frames(artDirectory);
        Sheet(page, cr.get(), frames).draw();
    }
    cairo_surface_flush(surface.get());
    // A Cairo context keeps its first error and ignores later drawing calls, so this one check
    // covers a surface that could not be created as well as every drawing call above.
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
        error = std::string("cannot draw the review sheet: ") +
                cairo_status_to_string(cairo_status(cr.get()));
        return false;
    }
    // The PNG goes to a neighbouring name first, so a failed write leaves an existing sheet at
    // `path` untouched.
    const std::string temporary = path + ".tmp";
    const cairo_status_t written = cairo_surface_write_to_png(surface.get(), temporary.c_str());
    if (written != CAIRO_STATUS_SUCCESS) {
        error = "cannot write " + temporary + ": " + cairo_status_to_string(written);
        std::remove(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot replace " + path;
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace vantorelle::mapgen
