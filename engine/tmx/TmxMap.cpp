/*
 * Parses a TMX document into a TmxMap. The entry point loads the XML, checks the root and settles
 * the scale, then a short-lived TmxReader fills the map's private members. The reader takes the
 * sizes first, because the page height derived from them is needed to flip each object's y, and
 * then walks the layers in document order. Unreadable numbers fall back to defaults; just broken
 * XML or a wrong root leaves the map invalid.
 */
#include "engine/tmx/TmxMap.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <pugixml.hpp>
#include <system_error>

namespace engine {

namespace {

// Tiled keeps flip and rotation flags in the top bits of a gid.
constexpr std::uint32_t kFlipX = 0x80000000u;
constexpr std::uint32_t kFlipY = 0x40000000u;
constexpr std::uint32_t kFlipDiagonal = 0x20000000u;
// Covers the top four bits, one more than the three flags named above, so 0x10000000 is cleared
// from a gid without being reported.
constexpr std::uint32_t kFlagBits = 0xF0000000u;

// The whole text as a finite number, or false.
bool parseFloat(const char* text, float& value) {
    const char* end = text + std::strlen(text);
    if (text != end && *text == '+') {
        ++text;
    }
    float parsed = 0;
    const auto [ptr, error] = std::from_chars(text, end, parsed);
    // The whole text must be used, so "12px" fails, as does a lone "+". from_chars accepts "inf"
    // and "nan", which the isfinite check turns away. On failure the caller's value is left
    // untouched.
    if (error != std::errc() || ptr != end || text == end || !std::isfinite(parsed)) {
        return false;
    }
    value = parsed;
    return true;
}

// Works like parseFloat, with value unchanged on failure. "1.0" fails at the point and
// "3000000000" is out of range; attributeValue then takes both as floats.
bool parseInt(const char* text, int& value) {
    const char* end = text + std::strlen(text);
    if (text != end && *text == '+') {
        ++text;
    }
    int parsed = 0;
    const auto [ptr, error] = std::from_chars(text, end, parsed);
    if (error != std::errc() || ptr != end || text == end) {
        return false;
    }
    value = parsed;
    return true;
}

float floatOr(const pugi::xml_attribute& attribute, float fallback) {
    // A missing attribute reads as empty text, which parseFloat refuses, so it gives the fallback
    // just as a malformed one does.
    float value = fallback;
    return parseFloat(attribute.value(), value) ? value : fallback;
}

// An attribute's text as an int, a float, or else the text itself.
Variant attributeValue(const char* text) {
    // The int attempt comes first, since parseFloat would accept whole numbers as well. The
    // attribute's name plays no part: an object whose name is "007" gets the int 7.
    int integer = 0;
    if (parseInt(text, integer)) {
        return Variant(integer);
    }
    float number = 0;
    if (parseFloat(text, number)) {
        return Variant(number);
    }
    return Variant(text);
}

Variant propertyValue(const pugi::xml_node& property) {
    const pugi::xml_attribute valueAttribute = property.attribute("value");
    // Multi-line strings are written as the element's text instead of a value attribute.
    const char* text = valueAttribute ? valueAttribute.value() : property.text().get();
    const std::string_view type = property.attribute("type").value();
    // A declared number that doesn't parse becomes zero of its declared type, so callers can count
    // on the kind of Variant. Types not handled here, or no type at all, keep the text as a
    // string.
    if (type == "int" || type == "object") {
        int value = 0;
        return parseInt(text, value) ? Variant(value) : Variant(0);
    }
    if (type == "float") {
        float value = 0;
        return parseFloat(text, value) ? Variant(value) : Variant(0.0f);
    }
    if (type == "bool") {
        return Variant(std::string_view(text) == "true" || std::string_view(text) == "1");
    }
    return Variant(text);
}

// Adds the <properties> of `node` to `target`; keys already present are kept.
void readProperties(const pugi::xml_node& node, VariantMap& target) {
    for (const pugi::xml_node& property : node.child("properties").children("property")) {
        const char* name = property.attribute("name").value();
        if (*name != '\0') {
            target.emplace(name, propertyValue(property));
        }
    }
}

}  // namespace

// Stands outside the unnamed namespace because TmxMap names engine::TmxReader as its friend; a
// class inside that namespace would be a different one, without access. It holds a reference to
// the map, which must outlive it.
class TmxReader {
public:
    TmxReader(TmxMap& map, float scale) : map_(map), scale_(scale) {}

    void readMap(const pugi::xml_node& root) {
        map_.mapSize_ = {floatOr(root.attribute("width"), 0), floatOr(root.attribute("height"), 0)};
        map_.tileSize_ = {floatOr(root.attribute("tilewidth"), 0),
                          floatOr(root.attribute("tileheight"), 0)};
        // Must be set before readGroups runs, since readObject uses it for each y.
        pageHeight_ = map_.mapSize_.height * map_.tileSize_.height;
        readProperties(root, map_.properties_);
        readGroups(root, 0);
        map_.valid_ = true;
    }

private:
    // Groups of layers may nest; a hostile document could nest them without end.
    static constexpr int kMaxGroupDepth = 64;

    // The root's children are at depth 0, so 64 nested groups are opened and a deeper one is
    // skipped without failing the document. Other elements, such as tile layers, are passed over.
    void readGroups(const pugi::xml_node& parent, int depth) {
        for (const pugi::xml_node& child : parent.children()) {
            const std::string_view name = child.name();
            if (name == "objectgroup") {
                readObjectGroup(child);
            } else if (name == "group" && depth < kMaxGroupDepth) {
                readGroups(child, depth + 1);
            }
        }
    }

    void readObjectGroup(const pugi::xml_node& node) {
        TmxObjectGroup group;
        group.name = node.attribute("name").value();
        readProperties(node, group.properties);
        for (const pugi::xml_node& object : node.children("object")) {
            group.objects.push_back(readObject(object));
        }
        map_.groups_.push_back(std::move(group));
    }

    VariantMap readObject(const pugi::xml_node& node) const {
        VariantMap object;
        for (const pugi::xml_attribute& attribute : node.attributes()) {
            const std::string_view name = attribute.name();
            // Left for the code after the loop, which stores them flipped and scaled. Going
            // through attributeValue would store them raw, and emplace would not overwrite them.
            if (name == "x" || name == "y") {
                continue;
            }
            if (name == "gid") {
                readGid(attribute.value(), object);
                continue;
            }
            object.emplace(attribute.name(), attributeValue(attribute.value()));
        }
        const float x = floatOr(node.attribute("x"), 0);
        const float y = floatOr(node.attribute("y"), 0);
        object["x"] = Variant(x / scale_);
        // With 10 rows of 32 the page is 320 high, so a y of 100 at scale 2 gives (320 - 100) / 2
        // = 110.
        object["y"] = Variant((pageHeight_ - y) / scale_);
        // Comes last because readProperties keeps keys already present; any earlier, a custom
        // property named "x" or "id" could take the attribute's place.
        readProperties(node, object);
        return object;
    }

    static void readGid(const char* text, VariantMap& object) {
        // Read as unsigned, because a flagged gid overflows int: 2147483653 is 0x80000005, which
        // gives gid 5 and flipX. Flags that are not set get no key, so callers test for presence.
        std::uint32_t raw = 0;
        const char* end = text + std::strlen(text);
        const auto [ptr, error] = std::from_chars(text, end, raw);
        if (error != std::errc() || ptr != end || text == end) {
            object.emplace("gid", Variant(0));
            return;
        }
        object.emplace("gid", Variant(static_cast<int>(raw & ~kFlagBits)));
        if (raw & kFlipX) {
            object.emplace("flipX", Variant(true));
        }
        if (raw & kFlipY) {
            object.emplace("flipY", Variant(true));
        }
        if (raw & kFlipDiagonal) {
            object.emplace("flipDiagonal", Variant(true));
        }
    }

    TmxMap& map_;
    float scale_;
    float pageHeight_ = 0;
};

TmxMap TmxMap::parse(std::string_view document, float contentScaleFactor) {
    TmxMap map;
    pugi::xml_document xml;
    const pugi::xml_parse_result parsed = xml.load_buffer(document.data(), document.size());
    if (!parsed) {
        return map;
    }
    const pugi::xml_node root = xml.document_element();
    if (std::string_view(root.name()) != "map") {
        return map;
    }
    // readObject divides by the scale, so zero must not reach the reader.
    const float scale =
        std::isfinite(contentScaleFactor) && contentScaleFactor > 0 ? contentScaleFactor : 1;
    TmxReader(map, scale).readMap(root);
    return map;
}

// The pointer leads into this map's own vector, so it is good just as long as the map lives
// unchanged.
const TmxObjectGroup* TmxMap::getObjectGroup(std::string_view name) const {
    for (const auto& group : groups_) {
        if (group.name == name) {
            return &group;
        }
    }
    return nullptr;
}

}  // namespace engine
