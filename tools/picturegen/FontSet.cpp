/*
 * Builds one sorted list of named glyphs from a fixed table of fonts. For each table entry,
 * FontSet::open has fontconfig locate the file, opens it with FreeType, and takes names from a
 * style sheet or from the font itself. Code points the font lacks and repeated glyphs are dropped,
 * and the rest get unique names within their font, prefixed with its id. The list is sorted at the
 * end because find searches it by halving. One entry that cannot be loaded makes the whole open
 * fail.
 */
#include "FontSet.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include <fontconfig/fontconfig.h>

namespace picturegen {

namespace {

// Where a font's glyph names come from.
enum class Names {
    MaterialScss,  // "name": e88a,
    AwesomeScss,   // $fa-var-name: "\f015";
    Ranges,        // code point ranges; the font's own glyph names
};

// Both ends belong to the range, so a single code point has first equal to last.
struct CodeRange {
    std::uint32_t first;
    std::uint32_t last;
};

// The names field decides which source is used: nameFile is read for the two style sheet kinds,
// ranges only for Names::Ranges.
struct FontSpec {
    const char* id;
    const char* family;
    const char* style;
    Names names;
    const char* nameFile;
    std::vector<CodeRange> ranges;
    int minBoardSide;
};

// The picture fonts. Letters and digits come from a bold face so their strokes survive small
// boards; the symbol blocks of the text font add weather, games, music and office things.
// Material's fine two-unit strokes and badges only read from 14 blocks a side up.
const std::vector<FontSpec>& fontTable() {
    // An id becomes the prefix of its font's picture names, so changing one renames all its
    // pictures. captionFace also looks for "dejavu-bold" by this id.
    static const std::vector<FontSpec> table{
        {"material",
         "Material Icons",
         "Regular",
         Names::MaterialScss,
         "/usr/share/fonts-material-design-icons-iconfont/scss/_variables.scss",
         {},
         14},
        {"fontawesome",
         "FontAwesome",
         "Regular",
         Names::AwesomeScss,
         "/usr/share/fonts-font-awesome/scss/_variables.scss",
         {},
         1},
        {"dejavu-bold",
         "DejaVu Sans",
         "Bold",
         Names::Ranges,
         "",
         {{0x30, 0x39}, {0x41, 0x5A}, {0x26, 0x26}, {0x3F, 0x3F}, {0x40, 0x40}},
         1},
        {"dejavu",
         "DejaVu Sans",
         "Book",
         Names::Ranges,
         "",
         {{0x2190, 0x21FF}, {0x2600, 0x26FF}, {0x2700, 0x27BF}, {0x2B00, 0x2BFF}},
         1},
    };
    return table;
}

std::string locate(const FontSpec& entry, std::string* error) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(entry.family));
    FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(entry.style));
    // Both substitutions must run before FcFontMatch, which expects a pattern completed by the
    // configuration and the defaults.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    std::string file;
    if (match != nullptr) {
        FcChar8* family = nullptr;
        FcChar8* style = nullptr;
        FcChar8* path = nullptr;
        // fontconfig always answers with some font: accept only the family and style asked for.
        if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
            FcPatternGetString(match, FC_STYLE, 0, &style) == FcResultMatch &&
            FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch &&
            std::string(reinterpret_cast<char*>(family)) == entry.family &&
            std::string(reinterpret_cast<char*>(style)) == entry.style) {
            // The path belongs to the match pattern, so it is copied before that pattern is
            // destroyed.
            file = reinterpret_cast<char*>(path);
        }
        FcPatternDestroy(match);
    }
    if (file.empty() && error != nullptr) {
        *error = std::string("font not found: ") + entry.family + " " + entry.style;
    }
    return file;
}

// Code point -> name from a package's style sheet. Aliases share a code point: the shortest
// name (then the first in byte order) wins, so the choice does not depend on file order.
std::map<std::uint32_t, std::string> readNames(const FontSpec& entry, std::string* error) {
    std::map<std::uint32_t, std::string> names;
    std::ifstream in(entry.nameFile);
    if (!in) {
        if (error != nullptr) {
            *error = std::string("glyph name list not found: ") + entry.nameFile;
        }
        return names;
    }
    // Both expressions capture the name as group 1 and the hexadecimal code as group 2, so the
    // loop below handles either format.
    const std::regex line =
        entry.names == Names::MaterialScss
            ? std::regex(R"re(^\s*"([a-z0-9_]+)":\s*([0-9a-fA-F]+),?)re")
            : std::regex(R"re(^\$fa-var-([a-z0-9-]+):\s*"\\([0-9a-fA-F]+)";)re");
    std::string text;
    while (std::getline(in, text)) {
        std::smatch m;
        if (!std::regex_search(text, m, line)) {
            continue;
        }
        // The code is read in base 16: "f015" becomes 61461.
        const auto code = static_cast<std::uint32_t>(std::stoul(m[2].str(), nullptr, 16));
        const std::string name = m[1].str();
        auto [it, inserted] = names.emplace(code, name);
        if (!inserted && (name.size() < it->second.size() ||
                          (name.size() == it->second.size() && name < it->second))) {
            it->second = name;
        }
    }
    return names;
}

// Decides whether a font's own glyph name can serve in a picture name. Empty names, those starting
// with "uni", '_' or '.', and those with other characters, such as the dot in "a.alt", are
// refused, and the caller uses codeName instead.
bool plainName(const std::string& name) {
    if (name.empty() || name.rfind("uni", 0) == 0 || name[0] == '_' || name[0] == '.') {
        return false;
    }
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-';
    });
}

std::string codeName(std::uint32_t code) {
    std::ostringstream out;
    out << 'u' << std::uppercase << std::hex;
    // The width applies only to the next output, so it is set after the 'u' is written. It is a
    // minimum: 0x26 gives "u0026", while 0x1F600 gives "u1F600".
    out.width(4);
    out.fill('0');
    out << code;
    return out.str();
}

}  // namespace

// Faces go before the library, since FT_Done_FreeType also destroys the faces still open and their
// pointers would then dangle. The null tests let a set that failed halfway through open be
// destroyed too.
FontSet::~FontSet() {
    for (Font& font : fonts_) {
        if (font.face != nullptr) {
            FT_Done_Face(font.face);
        }
    }
    if (library_ != nullptr) {
        FT_Done_FreeType(library_);
    }
}

// Returns null at the first failure; the unique_ptr then runs the destructor, which releases what
// was opened so far.
std::unique_ptr<FontSet> FontSet::open(std::string* error) {
    std::unique_ptr<FontSet> set(new FontSet());
    if (FT_Init_FreeType(&set->library_) != 0) {
        if (error != nullptr) {
            *error = "FreeType did not initialise";
        }
        return nullptr;
    }
    if (FcInit() == FcFalse) {
        if (error != nullptr) {
            *error = "fontconfig did not initialise";
        }
        return nullptr;
    }
    for (const FontSpec& entry : fontTable()) {
        Font font;
        font.id = entry.id;
        font.minBoardSide = entry.minBoardSide;
        font.file = locate(entry, error);
        if (font.file.empty()) {
            return nullptr;
        }
        if (FT_New_Face(set->library_, font.file.c_str(), 0, &font.face) != 0) {
            if (error != nullptr) {
                *error = "cannot open font file " + font.file;
            }
            return nullptr;
        }
        const int index = static_cast<int>(set->fonts_.size());
        // Stored as soon as the face is open, so the destructor frees it if reading the names
        // fails below. The index taken just before is this font's position, which its glyphs refer
        // to.
        set->fonts_.push_back(font);

        std::map<std::uint32_t, std::string> names;
        if (entry.names == Names::Ranges) {
            for (const CodeRange& range : entry.ranges) {
                for (std::uint32_t code = range.first; code <= range.last; ++code) {
                    const FT_UInt glyph = FT_Get_Char_Index(font.face, code);
                    // FreeType returns glyph 0 for a code point the font does not contain.
                    if (glyph == 0) {
                        continue;
                    }
                    char buffer[64] = "";
                    std::string name;
                    if (FT_HAS_GLYPH_NAMES(font.face) &&
                        FT_Get_Glyph_Name(font.face, glyph, buffer, sizeof buffer) == 0) {
                        name = buffer;
                    }
                    // A glyph named "uni2603" at code 0x2603 is listed as "u2603".
                    names.emplace(code, plainName(name) ? name : codeName(code));
                }
            }
        } else {
            names = readNames(entry, error);
            if (names.empty()) {
                return nullptr;
            }
        }
        // Several code points may reach one glyph: keep it once, under its first code point.
        std::set<FT_UInt> seenGlyphs;
        std::set<std::string> seenNames;
        // The map runs in ascending code order, so the lowest code point of a shared glyph is the
        // one kept.
        for (const auto& [code, name] : names) {
            const FT_UInt glyph = FT_Get_Char_Index(font.face, code);
            if (glyph == 0 || !seenGlyphs.insert(glyph).second) {
                continue;
            }
            std::string pictureName = font.id + "-" + name;
            // Different glyphs may carry the same name. The first keeps it and later ones add
            // their code, as in "dejavu-star-u2606" after "dejavu-star".
            if (!seenNames.insert(pictureName).second) {
                pictureName += "-" + codeName(code);
            }
            set->glyphs_.push_back(GlyphRef{index, pictureName, code, glyph});
        }
    }
    // Must use the same byte order of names as the lower_bound in find.
    std::sort(set->glyphs_.begin(), set->glyphs_.end(),
              [](const GlyphRef& a, const GlyphRef& b) { return a.name < b.name; });
    return set;
}

// lower_bound stops at the first name not less than the one sought, so equality still has to be
// tested; an unknown name gives nullptr. The result points into the set's own list and must not
// outlive the set.
const GlyphRef* FontSet::find(const std::string& name) const {
    auto it = std::lower_bound(glyphs_.begin(), glyphs_.end(), name,
                               [](const GlyphRef& g, const std::string& n) { return g.name < n; });
    return it != glyphs_.end() && it->name == name ? &*it : nullptr;
}

}  // namespace picturegen
