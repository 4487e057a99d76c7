/*
 * Builds a pugixml tree from a VariantMap and saves it as text. The entry point adds the
 * declaration, doctype and plist root, then appendDict and appendValue call each other down
 * through nested containers, with appendLeaf making the elements that hold text. Strings that XML
 * can't carry unchanged are turned into base64 on the way.
 */
#include <algorithm>
#include <charconv>
#include <cmath>
#include <pugixml.hpp>

#include "engine/storage/Base64.h"
#include "engine/storage/Plist.h"

namespace engine {

namespace {

// Collects the output of save, which may arrive in several chunks, so each call appends.
class StringWriter : public pugi::xml_writer {
public:
    void write(const void* data, size_t size) override {
        text.append(static_cast<const char*>(data), size);
    }
    std::string text;
};

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates) made only of
// characters that XML carries unchanged. Carriage returns are excluded because readers turn them
// into newlines.
bool isXmlText(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        // Plain char may be signed, which would make bytes from 0x80 up negative and break the
        // comparisons below.
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            if (lead < 0x20 && lead != '\t' && lead != '\n') {
                return false;
            }
            ++i;
            continue;
        }
        // The lead byte gives the sequence length and the top bits of the code point. A stray
        // continuation byte (0x80 to 0xBF) matches none of the patterns and is refused.
        size_t length = 0;
        char32_t code = 0;
        if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07;
        } else {
            return false;
        }
        if (i + length > bytes.size()) {
            return false;
        }
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            // Each continuation byte adds six bits: E2 82 AC goes from 0x02 to 0x82 to 0x20AC.
            code = (code << 6) | (next & 0x3F);
        }
        // Indexed by length, so the first two entries are placeholders. C0 80 decodes to 0, below
        // the 0x80 that two bytes must reach, and is refused as overlong.
        static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) ||
            code == 0xFFFE || code == 0xFFFF) {
            return false;
        }
        i += length;
    }
    return true;
}

// A template so that a float is formatted as a float: 0.1f gives "0.1", while widened to double it
// would give "0.10000000149011612".
template <typename T>
std::string realText(T value) {
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return value > 0 ? "+infinity" : "-infinity";
    }
    // The shortest form of a double takes at most 24 characters, so 64 are enough and the error
    // code needs no check. to_chars writes no terminator, hence the pointer range.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// The text must hold no NUL, because set_value takes a C string and would stop there. Escaping of
// characters such as "&" is left to pugixml when it saves.
void appendLeaf(pugi::xml_node parent, const char* name, const std::string& text) {
    pugi::xml_node node = parent.append_child(name);
    if (!text.empty()) {
        node.append_child(pugi::node_pcdata).set_value(text.c_str());
    }
}

void appendDict(pugi::xml_node parent, const VariantMap& map);

void appendValue(pugi::xml_node parent, const Variant& value) {
    switch (value.getType()) {
        case Variant::Type::Null:
            break;
        case Variant::Type::Bool:
            parent.append_child(value.asBool() ? "true" : "false");
            break;
        case Variant::Type::Int:
            appendLeaf(parent, "integer", value.asString());
            break;
        case Variant::Type::Float:
            appendLeaf(parent, "real", realText(value.asFloat()));
            break;
        case Variant::Type::Double:
            appendLeaf(parent, "real", realText(value.asDouble()));
            break;
        case Variant::Type::String: {
            const std::string& text = value.asString();
            if (isXmlText(text)) {
                appendLeaf(parent, "string", text);
            } else {
                // parseData returns the decoded bytes as a Variant, just as a string element does,
                // so readers can't tell which form was written.
                appendLeaf(parent, "data", Base64::encode(text));
            }
            break;
        }
        case Variant::Type::Vector: {
            pugi::xml_node array = parent.append_child("array");
            for (const Variant& element : value.asVector()) {
                appendValue(array, element);
            }
            break;
        }
        case Variant::Type::Map:
            appendDict(parent, value.asMap());
            break;
    }
}

void appendDict(pugi::xml_node parent, const VariantMap& map) {
    std::vector<const VariantMap::value_type*> entries;
    entries.reserve(map.size());
    for (const auto& entry : map) {
        // A null value has to be dropped together with its key: a key with no value after it would
        // make parseDict refuse the whole file.
        if (!entry.second.isNull()) {
            entries.push_back(&entry);
        }
    }
    // The map's own iteration order is not relied on. Pointers are sorted so that no value is
    // copied, and the comparison is by unsigned byte, so "Z" comes before "a".
    std::sort(entries.begin(), entries.end(),
              [](const auto* a, const auto* b) { return a->first < b->first; });
    pugi::xml_node dict = parent.append_child("dict");
    for (const auto* entry : entries) {
        appendLeaf(dict, "key", entry->first);
        appendValue(dict, entry->second);
    }
}

}  // namespace

std::string Plist::writeDictionary(const VariantMap& map) {
    pugi::xml_document document;
    // Nodes are saved in the order they are appended, so the declaration has to come first. Its
    // encoding must agree with the one given to save.
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    document.append_child(pugi::node_doctype)
        .set_value(
            "plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
            "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"");
    pugi::xml_node plist = document.append_child("plist");
    plist.append_attribute("version") = "1.0";
    appendDict(plist, map);

    StringWriter writer;
    document.save(writer, "\t", pugi::format_indent, pugi::encoding_utf8);
    // A member of a local object is not moved implicitly on return, so without std::move the whole
    // document would be copied.
    return std::move(writer.text);
}

}  // namespace engine
