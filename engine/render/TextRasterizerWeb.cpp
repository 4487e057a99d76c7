// The text rasteriser in the browser: the page's canvas 2D sets the text, in the fonts the page
// ships (Lato, and a CJK face cut to the characters the game's texts use, so Chinese reads on a
// device without CJK fonts). The rules are the desktop's: a family name with a face after a dash,
// a CJK text set in the CJK face throughout, wrapping at word boundaries and inside a word too
// long for a line, lines aligned in the wrap width (else in the widest line), the box sized and
// the block placed in it as there. White glyphs, premultiplied alpha.

#include <emscripten.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/render/TextLayoutSize.h"
#include "engine/render/TextRasterizer.h"

// clang-format off
// Lays `text` out; out[0], out[1]: the picture's size. With `draw`, returns the premultiplied
// RGBA pixels (malloc'ed, the caller frees), else 0.
EM_JS(int, vantorelle_text_layout, (const char* textPtr, const char* fontPtr,
                                    const char* emFontPtr, float fontPx, float boxWidth,
                                    float boxHeight, int align, int valign, int draw, int* out), {
    const text = UTF8ToString(textPtr);
    const font = UTF8ToString(fontPtr);
    const cache = Module.vantorelleText || (Module.vantorelleText = {});
    if (!cache.context) {
        const canvas = typeof OffscreenCanvas !== "undefined" ? new OffscreenCanvas(1, 1)
                                                              : document.createElement("canvas");
        cache.canvas = canvas;
        cache.context = canvas.getContext("2d", { willReadFrequently: true });
        cache.em = new Map();
    }
    const context = cache.context;
    // The face's ascent and descent as shares of its size. The canvas reports them rounded to
    // whole pixels, so they are read at the size of an em square of 2000 units (Latin faces
    // use 1000, 2000 or 2048), where they come out as the font's own numbers.
    const emFont = UTF8ToString(emFontPtr);
    let em = cache.em.get(emFont);
    if (em === undefined) {
        context.font = emFont;
        const probe = context.measureText("Hg");
        em = probe.fontBoundingBoxAscent !== undefined
                 ? { ascent: probe.fontBoundingBoxAscent / 2000,
                     descent: probe.fontBoundingBoxDescent / 2000 }
                 : { ascent: 0.8, descent: 0.2 };
        // The page has loaded its faces before the game starts (boot.js).
        cache.em.set(emFont, em);
    }
    context.font = font;
    // Whole-pixel metrics, each rounded up as the desktop's hinted ones are (a share a
    // millionth of a pixel over a whole number is that number).
    const ascent = Math.ceil(em.ascent * fontPx - 1e-6);
    const descent = Math.ceil(em.descent * fontPx - 1e-6);
    const lineHeight = ascent + descent;
    // Glyphs advance by whole pixels, kerning included, as the desktop's hinted layout places
    // them: a text is as wide there as here, and wraps at the same words.
    const metrics = cache.metrics || (cache.metrics = new Map());
    if (metrics.size > 50000) {
        metrics.clear();
    }
    const measure = function(s) {
        const key = font + "\n" + s;
        let width = metrics.get(key);
        if (width === undefined) {
            width = context.measureText(s).width;
            metrics.set(key, width);
        }
        return width;
    };
    const place = function(s) {
        const chars = Array.from(s);
        const xs = [];
        let x = 0;
        for (let i = 0; i < chars.length; ++i) {
            xs.push(x);
            x += Math.round(measure(chars[i]));
            if (i + 1 < chars.length) {
                x += Math.round(measure(chars[i] + chars[i + 1]) - measure(chars[i]) -
                                measure(chars[i + 1]));
            }
        }
        return { chars: chars, xs: xs, width: x };
    };
    const widthOf = function(s) { return place(s).width; };
    // A break may follow a space, and may come before or after a CJK character, but never
    // before closing punctuation nor after opening punctuation.
    const isCjk = function(c) {
        const code = c.codePointAt(0);
        return (code >= 0x3000 && code <= 0x9FFF) || (code >= 0xFF00 && code <= 0xFFEF);
    };
    const closing = "\u3001\u3002\uff0c\uff01\uff1f\uff1b\uff1a\uff09\u300d\u300f\u3011\u300b\u3009" +
                    ",.!?;:)]}%";
    const opening = "\uff08\u300c\u300e\u3010\u300a\u3008([{";
    const pieces = function(paragraph) {
        const out = [];
        let current = "";
        for (const c of paragraph) {
            if (closing.indexOf(c) >= 0 && current === "" && out.length > 0) {
                current = out.pop();
            } else if (isCjk(c) && current !== "" &&
                       opening.indexOf(current[current.length - 1]) < 0) {
                out.push(current);
                current = "";
            }
            current += c;
            if ((c === " " || isCjk(c)) && opening.indexOf(c) < 0) {
                out.push(current);
                current = "";
            }
        }
        if (current !== "") {
            out.push(current);
        }
        return out;
    };
    const lines = [];
    text.split("\n").forEach(function(paragraph) {
        if (boxWidth <= 0) {
            lines.push(paragraph);
            return;
        }
        let line = "";
        pieces(paragraph).forEach(function(piece) {
            if (line !== "" && widthOf((line + piece).replace(/ +$/, "")) > boxWidth) {
                lines.push(line);
                line = "";
            }
            if (widthOf(piece.replace(/ +$/, "")) > boxWidth) {
                // A word longer than the line: broken between characters.
                for (const c of piece) {
                    if (line !== "" && widthOf(line + c) > boxWidth && c !== " ") {
                        lines.push(line);
                        line = "";
                    }
                    line += c;
                }
                return;
            }
            line += piece;
        });
        lines.push(line);
    });
    const trimmed = lines.map(function(line) { return line.replace(/ +$/, ""); });
    const widths = trimmed.map(widthOf);
    const textWidth = Math.max(1, Math.ceil(Math.max.apply(null, widths.concat([0]))));
    const textHeight = Math.max(1, lines.length * lineHeight);
    const width = boxWidth > 0 ? Math.ceil(boxWidth) : textWidth;
    const height = boxHeight > 0 ? Math.ceil(boxHeight) : textHeight;
    HEAP32[out >> 2] = width;
    HEAP32[(out >> 2) + 1] = height;
    if (!draw) {
        return 0;
    }
    let top = 0;
    if (valign === 1) {
        top = Math.floor((height - textHeight) / 2);
    } else if (valign === 2) {
        top = height - textHeight;
    }
    const canvas = cache.canvas;
    if (canvas.width < width || canvas.height < height) {
        canvas.width = Math.max(canvas.width, width);
        canvas.height = Math.max(canvas.height, height);
    }
    context.setTransform(1, 0, 0, 1, 0, 0);
    context.clearRect(0, 0, width, height);
    context.font = font;
    context.fillStyle = "#fff";
    context.textBaseline = "alphabetic";
    const room = boxWidth > 0 ? boxWidth : textWidth;
    trimmed.forEach(function(line, i) {
        let x = 0;
        if (align === 1) {
            x = Math.floor((room - widths[i]) / 2);
        } else if (align === 2) {
            x = Math.floor(room - widths[i]);
        }
        const placed = place(line);
        placed.chars.forEach(function(c, k) {
            context.fillText(c, x + placed.xs[k], top + i * lineHeight + ascent);
        });
    });
    const pixels = context.getImageData(0, 0, width, height).data;
    const data = _malloc(width * height * 4);
    const target = HEAPU8.subarray(data, data + width * height * 4);
    // White glyphs: premultiplied, every channel is the coverage.
    for (let i = 0; i < width * height * 4; i += 4) {
        const a = pixels[i + 3];
        target[i] = a;
        target[i + 1] = a;
        target[i + 2] = a;
        target[i + 3] = a;
    }
    return data;
});
// clang-format on

namespace engine {

namespace {

struct FaceStyle {
    const char* name;
    const char* css;  // weight and style as CSS's font shorthand takes them
};

// Face names that may follow the dash of a font name.
constexpr FaceStyle kFaces[] = {
    {"UltraLight", "200"},
    {"Thin", "100"},
    {"Light", "300"},
    {"Regular", "400"},
    {"Medium", "500"},
    {"Bold", "700"},
    {"Italic", "italic 400"},
    {"LightItalic", "italic 300"},
    {"BoldItalic", "italic 700"},
};

// The page's font faces (host/web's style sheet): the Latin face and the CJK one.
constexpr const char* kLatinFamily = "Lato";
constexpr const char* kCjkFamily = "Vantorelle CJK";

// The CSS font of a style: the named family (a phone system family the page lacks falls to
// Lato, as on the desktop), the CJK face first for a CJK text.
std::string cssFont(const TextStyle& style, bool cjk, float px) {
    std::string family = style.fontName;
    std::string face = "400";
    if (const auto dash = family.rfind('-'); dash != std::string::npos) {
        const std::string name = family.substr(dash + 1);
        for (const FaceStyle& known : kFaces) {
            if (name == known.name) {
                face = known.css;
                family = family.substr(0, dash);
            }
        }
    }
    std::string families = cjk ? std::string("\"") + kCjkFamily + "\", " : std::string();
    if (!family.empty() && family.find_first_of("\"\\;") == std::string::npos) {
        families += "\"" + family + "\", ";
    }
    families += std::string("\"") + kLatinFamily + "\", \"" + kCjkFamily + "\", sans-serif";
    return face + " " + std::to_string(px) + "px " + families;
}

// The size the faces' metrics are read at (vantorelle_text_layout).
constexpr float kEmSquarePx = 2000;

struct Laid {
    int width = 0, height = 0;
    std::uint8_t* pixels = nullptr;
};

Laid layOut(const std::string& text, const TextStyle& style, bool draw) {
    const bool cjk = detail::hasCjk(text);
    const float px = std::max(1.0f, style.fontSize);
    const std::string font = cssFont(style, cjk, px);
    const std::string emFont = cssFont(style, cjk, kEmSquarePx);
    int out[2] = {0, 0};
    const int pixels = vantorelle_text_layout(
        text.c_str(), font.c_str(), emFont.c_str(), px, style.width, style.height,
        int(style.alignment), int(style.verticalAlignment), draw ? 1 : 0, out);
    return Laid{out[0], out[1], reinterpret_cast<std::uint8_t*>(pixels)};
}

}  // namespace

namespace detail {

Size layOutTextSize(const std::string& text, const TextStyle& style) {
    const Laid laid = layOut(text, style, false);
    return Size(float(laid.width), float(laid.height));
}

}  // namespace detail

Image rasterizeText(const std::string& text, const TextStyle& style) {
    if (text.empty()) {
        return {};
    }
    const Laid laid = layOut(text, style, true);
    if (!laid.pixels) {
        return {};
    }
    const std::size_t bytes = std::size_t(laid.width) * std::size_t(laid.height) * 4;
    std::vector<std::uint8_t> rgba(laid.pixels, laid.pixels + bytes);
    std::free(laid.pixels);
    return Image(laid.width, laid.height, std::move(rgba), true);
}

}  // namespace engine
