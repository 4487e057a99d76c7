#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace picturegen {

// One glyph that may become a picture.
struct GlyphRef {
    int font = 0;      // index into FontSet's fonts
    std::string name;  // picture name: font id, "-", glyph name (or "u" + code point)
    std::uint32_t codepoint = 0;
    unsigned glyphIndex = 0;
};

// The fonts the pictures come from, located through fontconfig, with every glyph worth trying.
// Icon fonts name their glyphs in the style sheets their packages ship; those names become the
// picture names. Glyph order is by picture name, so the whole pipeline is deterministic.
class FontSet {
public:
    ~FontSet();
    FontSet(const FontSet&) = delete;
    FontSet& operator=(const FontSet&) = delete;

    // Opens every font of the built-in table. A missing font is an error (the picture set would
    // silently change otherwise); the message says which one.
    static std::unique_ptr<FontSet> open(std::string* error);

    const std::vector<GlyphRef>& glyphs() const { return glyphs_; }
    FT_Face face(int font) const { return fonts_[static_cast<std::size_t>(font)].face; }
    const std::string& fontId(int font) const { return fonts_[static_cast<std::size_t>(font)].id; }
    const std::string& fontFile(int font) const {
        return fonts_[static_cast<std::size_t>(font)].file;
    }
    // The smallest board side on which the font's drawings stay readable.
    int minBoardSide(int font) const { return fonts_[static_cast<std::size_t>(font)].minBoardSide; }
    // Looks a glyph up by picture name; null when there is none.
    const GlyphRef* find(const std::string& name) const;

private:
    struct Font {
        std::string id;
        std::string file;
        FT_Face face = nullptr;
        int minBoardSide = 1;
    };

    FontSet() = default;

    FT_Library library_ = nullptr;
    std::vector<Font> fonts_;
    std::vector<GlyphRef> glyphs_;
};

}  // namespace picturegen
