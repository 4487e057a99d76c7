#include "engine/render/TextRasterizer.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cctype>
#include <cmath>
#include <memory>
#include <string>

#include "engine/render/TextLayoutSize.h"

namespace engine {

namespace {

struct FaceStyle {
    const char* name;
    PangoWeight weight;
    PangoStyle style;
};

// Face names that may follow the dash of a font name.
constexpr FaceStyle kFaces[] = {
    {"UltraLight", PANGO_WEIGHT_ULTRALIGHT, PANGO_STYLE_NORMAL},
    {"Thin", PANGO_WEIGHT_THIN, PANGO_STYLE_NORMAL},
    {"Light", PANGO_WEIGHT_LIGHT, PANGO_STYLE_NORMAL},
    {"Regular", PANGO_WEIGHT_NORMAL, PANGO_STYLE_NORMAL},
    {"Medium", PANGO_WEIGHT_MEDIUM, PANGO_STYLE_NORMAL},
    {"Bold", PANGO_WEIGHT_BOLD, PANGO_STYLE_NORMAL},
    {"Italic", PANGO_WEIGHT_NORMAL, PANGO_STYLE_ITALIC},
    {"LightItalic", PANGO_WEIGHT_LIGHT, PANGO_STYLE_ITALIC},
    {"BoldItalic", PANGO_WEIGHT_BOLD, PANGO_STYLE_ITALIC},
};

// "HelveticaNeue" -> "Helvetica Neue": fontconfig knows families by their spaced names.
std::string spacedFamily(const std::string& family) {
    std::string out;
    for (std::size_t i = 0; i < family.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(family[i]);
        if (i > 0 && std::isupper(c) && std::islower(static_cast<unsigned char>(family[i - 1]))) {
            out += ' ';
        }
        out += family[i];
    }
    return out;
}

// Phone system families that desktops lack, and the open face nearest in width and tone, tried
// right after the named family so layouts come out close to the phone's.
struct FamilySubstitute {
    const char* family;
    const char* substitute;
};
constexpr FamilySubstitute kSubstitutes[] = {
    {"HelveticaNeue", "Lato"},
};

// A text with Chinese or Japanese characters is set in this face throughout: its Latin digits
// and letters are drawn to match its ideographs, where a Latin face picked for them alone
// ("第1关") looks thin and small beside them.
constexpr const char* kCjkFamily = "Noto Sans CJK SC";

PangoFontDescription* describeFont(const std::string& fontName, float pixelSize, bool cjkFirst) {
    std::string family = fontName;
    PangoWeight weight = PANGO_WEIGHT_NORMAL;
    PangoStyle style = PANGO_STYLE_NORMAL;
    if (const auto dash = fontName.rfind('-'); dash != std::string::npos) {
        const std::string face = fontName.substr(dash + 1);
        for (const FaceStyle& known : kFaces) {
            if (face == known.name) {
                family = fontName.substr(0, dash);
                weight = known.weight;
                style = known.style;
            }
        }
    }
    std::string families = cjkFirst ? std::string(kCjkFamily) + "," : std::string();
    if (!family.empty()) {
        families += family;
        if (const std::string spaced = spacedFamily(family); spaced != family) {
            families += "," + spaced;
        }
        for (const FamilySubstitute& known : kSubstitutes) {
            if (family == known.family) {
                families += std::string(",") + known.substitute;
            }
        }
        families += ",";
    }
    families += "sans-serif";
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, families.c_str());
    pango_font_description_set_weight(description, weight);
    pango_font_description_set_style(description, style);
    pango_font_description_set_absolute_size(description,
                                             std::max(1.0, double(pixelSize)) * PANGO_SCALE);
    return description;
}

template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
void freeObject(void* object) {
    g_object_unref(object);
}

using LayoutPtr = std::unique_ptr<PangoLayout, Deleter<void, freeObject>>;

// A text laid out: the picture's size and where the layout goes in it.
struct LaidOut {
    LayoutPtr layout;
    int width = 0, height = 0;
    double x = 0, y = 0;
};

LaidOut layOut(const std::string& text, const TextStyle& style) {
    // One context for every text of a thread: it keeps the fonts it has resolved, so a text
    // costs its layout and its pixels only.
    thread_local struct Measuring {
        std::unique_ptr<cairo_surface_t, Deleter<cairo_surface_t, cairo_surface_destroy>> probe{
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1)};
        std::unique_ptr<cairo_t, Deleter<cairo_t, cairo_destroy>> context{
            cairo_create(probe.get())};
        std::unique_ptr<PangoContext, Deleter<void, freeObject>> pango{
            pango_cairo_create_context(context.get())};
        std::string fontName;
        float fontSize = 0;
        bool cjk = false;
        std::unique_ptr<PangoFontDescription,
                        Deleter<PangoFontDescription, pango_font_description_free>>
            font;
        Measuring() {
            // Whole-pixel glyph positions keep the output the same from run to run and machine
            // to machine as far as the fonts allow.
            cairo_font_options_t* options = cairo_font_options_create();
            cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
            cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
            pango_cairo_context_set_font_options(pango.get(), options);
            cairo_font_options_destroy(options);
        }
    } measuring;
    const bool cjk = detail::hasCjk(text);
    if (!measuring.font || measuring.fontName != style.fontName ||
        measuring.fontSize != style.fontSize || measuring.cjk != cjk) {
        measuring.font.reset(describeFont(style.fontName, style.fontSize, cjk));
        measuring.fontName = style.fontName;
        measuring.fontSize = style.fontSize;
        measuring.cjk = cjk;
    }
    LayoutPtr layout(pango_layout_new(measuring.pango.get()));
    pango_layout_set_font_description(layout.get(), measuring.font.get());
    pango_layout_set_text(layout.get(), text.c_str(), static_cast<int>(text.size()));
    if (style.width > 0) {
        pango_layout_set_width(layout.get(), static_cast<int>(style.width * PANGO_SCALE));
        pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    }
    PangoAlignment alignment = PANGO_ALIGN_LEFT;
    if (style.alignment == TextAlignment::Center) {
        alignment = PANGO_ALIGN_CENTER;
    } else if (style.alignment == TextAlignment::Right) {
        alignment = PANGO_ALIGN_RIGHT;
    }
    pango_layout_set_alignment(layout.get(), alignment);

    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout.get(), nullptr, &logical);
    const int textWidth = std::max(1, logical.width);
    const int textHeight = std::max(1, logical.height);
    const int width = style.width > 0 ? static_cast<int>(std::ceil(style.width)) : textWidth;
    const int height = style.height > 0 ? static_cast<int>(std::ceil(style.height)) : textHeight;

    // With a wrap width Pango aligns inside it; without one the text block is the box.
    const double x = style.width > 0 ? 0 : -logical.x;
    double y = -logical.y;
    if (style.verticalAlignment == VerticalTextAlignment::Center) {
        y += std::floor((height - textHeight) / 2.0);
    } else if (style.verticalAlignment == VerticalTextAlignment::Bottom) {
        y += height - textHeight;
    }
    return LaidOut{std::move(layout), width, height, x, y};
}

}  // namespace

namespace detail {

Size layOutTextSize(const std::string& text, const TextStyle& style) {
    const LaidOut laid = layOut(text, style);
    return Size(float(laid.width), float(laid.height));
}

}  // namespace detail

Image rasterizeText(const std::string& text, const TextStyle& style) {
    if (text.empty()) {
        return {};
    }
    const LaidOut laid = layOut(text, style);
    PangoLayout* layout = laid.layout.get();
    const int width = laid.width, height = laid.height;
    std::unique_ptr<cairo_surface_t, Deleter<cairo_surface_t, cairo_surface_destroy>> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    std::unique_ptr<cairo_t, Deleter<cairo_t, cairo_destroy>> context(cairo_create(surface.get()));
    cairo_set_source_rgba(context.get(), 1, 1, 1, 1);
    cairo_move_to(context.get(), laid.x, laid.y);
    pango_cairo_update_layout(context.get(), layout);
    pango_cairo_show_layout(context.get(), layout);
    cairo_surface_flush(surface.get());

    // Cairo's ARGB32 is premultiplied, one native-endian word a pixel.
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    for (int row = 0; row < height; ++row) {
        const auto* in = reinterpret_cast<const std::uint32_t*>(data + row * stride);
        std::uint8_t* out = rgba.data() + static_cast<std::size_t>(row) * width * 4;
        for (int col = 0; col < width; ++col) {
            const std::uint32_t argb = in[col];
            out[col * 4 + 0] = static_cast<std::uint8_t>(argb >> 16);
            out[col * 4 + 1] = static_cast<std::uint8_t>(argb >> 8);
            out[col * 4 + 2] = static_cast<std::uint8_t>(argb);
            out[col * 4 + 3] = static_cast<std::uint8_t>(argb >> 24);
        }
    }
    return Image(width, height, std::move(rgba), true);
}

}  // namespace engine
