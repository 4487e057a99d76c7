/*
 * Reads an XML property list into a VariantMap by walking a pugixml tree recursively. The entry
 * point loads the bytes, steps through an optional plist wrapper and hands the dict element to
 * parseDict. parseDict and parseArray pass their children to parseValue, which calls back into
 * them for nested containers with the depth raised by one. Failure travels upward as std::nullopt,
 * so one malformed element rejects the whole document and no partial map comes out.
 */
#include <charconv>
#include <limits>
#include <pugixml.hpp>

#include "engine/storage/Base64.h"
#include "engine/storage/Plist.h"

namespace engine {

namespace {

// Keeps hostile nesting from exhausting the stack; real documents nest a few levels.
constexpr int kMaxDepth = 256;

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool isBlank(std::string_view text) {
    return trim(text).empty();
}

// Character content of a leaf element; an element inside it makes the document malformed.
std::optional<std::string> leafText(pugi::xml_node node) {
    // Text can arrive in several nodes, since a CDATA section or a dropped comment splits it, so
    // the pieces are joined. An element with no children gives an empty string, which is different
    // from the std::nullopt of a malformed one.
    std::string text;
    for (pugi::xml_node child : node.children()) {
        if (child.type() != pugi::node_pcdata && child.type() != pugi::node_cdata) {
            return std::nullopt;
        }
        text += child.value();
    }
    return text;
}

// The element children of a container; text other than layout whitespace is malformed.
std::optional<std::vector<pugi::xml_node>> containerChildren(pugi::xml_node node) {
    std::vector<pugi::xml_node> elements;
    // Blank text gets this far when it is a container's only child, because the load flags keep
    // such whitespace. A CDATA section is refused even when blank.
    for (pugi::xml_node child : node.children()) {
        if (child.type() == pugi::node_element) {
            elements.push_back(child);
        } else if (child.type() != pugi::node_pcdata || !isBlank(child.value())) {
            return std::nullopt;
        }
    }
    return elements;
}

// from_chars takes no leading "+", which plist writers may emit.
std::string_view numberText(std::string_view text) {
    text = trim(text);
    // "+5" becomes "5", but "+-5" keeps its plus so that from_chars refuses it instead of reading
    // -5. A lone "+" stays as well and fails the same way.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') {
        text.remove_prefix(1);
    }
    return text;
}

std::optional<Variant> parseReal(std::string_view text) {
    text = numberText(text);
    double value = 0.0;
    // from_chars ignores the locale and accepts "nan" and "infinity". It stops at the first
    // character it can't use, so the end check is what refuses "1.5x"; empty text and values too
    // large for a double come back as errors.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return Variant(value);
}

std::optional<Variant> parseInteger(std::string_view text) {
    text = numberText(text);
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Too long even for long long: the text is read again as a double, and parseReal repeats the
    // check for trailing characters.
    if (error == std::errc::result_out_of_range) {
        return parseReal(text);
    }
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    // 2147483647 stays an int while 2147483648 becomes a double. Above 2^53 a double can't hold
    // each integer, so 9007199254740993 reads as 9007199254740992.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        return Variant(static_cast<double>(value));
    }
    return Variant(static_cast<int>(value));
}

std::optional<Variant> parseData(pugi::xml_node node) {
    const auto text = leafText(node);
    if (!text) {
        return std::nullopt;
    }
    // Writers wrap and indent the base64 text.
    std::string compact;
    for (char c : *text) {
        if (!isSpace(c)) {
            compact += c;
        }
    }
    auto bytes = Base64::decode(compact);
    if (!bytes) {
        return std::nullopt;
    }
    return Variant(std::move(*bytes));
}

// Declared ahead because containers and values call each other.
std::optional<Variant> parseValue(pugi::xml_node node, int depth);

std::optional<Variant> parseArray(pugi::xml_node node, int depth) {
    const auto children = containerChildren(node);
    if (!children) {
        return std::nullopt;
    }
    VariantVector values;
    values.reserve(children->size());
    for (pugi::xml_node child : *children) {
        auto value = parseValue(child, depth + 1);
        if (!value) {
            // Skipping a bad element would shift the indexes of those after it, so the whole array
            // fails.
            return std::nullopt;
        }
        values.push_back(std::move(*value));
    }
    return Variant(std::move(values));
}

std::optional<VariantMap> parseDict(pugi::xml_node node, int depth) {
    const auto children = containerChildren(node);
    // Keys and values alternate as siblings, so an odd count means a key without a value. An empty
    // dict passes and gives an empty map.
    if (!children || children->size() % 2 != 0) {
        return std::nullopt;
    }
    VariantMap map;
    map.reserve(children->size() / 2);
    for (size_t i = 0; i < children->size(); i += 2) {
        const pugi::xml_node keyNode = (*children)[i];
        if (std::string_view(keyNode.name()) != "key") {
            return std::nullopt;
        }
        auto key = leafText(keyNode);
        // A key element standing where a value belongs fails here, since parseValue knows no such
        // name.
        auto value = parseValue((*children)[i + 1], depth + 1);
        if (!key || !value) {
            return std::nullopt;
        }
        map.insert_or_assign(std::move(*key), std::move(*value));
    }
    return map;
}

std::optional<Variant> parseValue(pugi::xml_node node, int depth) {
    // The root dict counts as level 1 and leaves count too, so a value at level 256 is read and
    // one at level 257 fails the document. The check comes before any recursion.
    if (depth > kMaxDepth) {
        return std::nullopt;
    }
    const std::string_view name = node.name();
    if (name == "string" || name == "date") {
        auto text = leafText(node);
        return text ? std::optional<Variant>(Variant(std::move(*text))) : std::nullopt;
    }
    if (name == "integer" || name == "real") {
        const auto text = leafText(node);
        if (!text) {
            return std::nullopt;
        }
        return name == "integer" ? parseInteger(*text) : parseReal(*text);
    }
    if (name == "true" || name == "false") {
        return Variant(name == "true");
    }
    if (name == "data") {
        return parseData(node);
    }
    if (name == "array") {
        return parseArray(node, depth);
    }
    if (name == "dict") {
        auto map = parseDict(node, depth);
        return map ? std::optional<Variant>(Variant(std::move(*map))) : std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

std::optional<VariantMap> Plist::parseDictionary(std::string_view bytes) {
    pugi::xml_document document;
    // A string of spaces is content, so whitespace that is an element's only child is kept.
    const auto result = document.load_buffer(bytes.data(), bytes.size(),
                                             pugi::parse_default | pugi::parse_ws_pcdata_single,
                                             pugi::encoding_auto);
    if (!result) {
        return std::nullopt;
    }
    // document_element passes over the XML declaration and the doctype. A dict that is itself the
    // root, with no plist around it, is accepted too.
    pugi::xml_node root = document.document_element();
    if (std::string_view(root.name()) == "plist") {
        const auto children = containerChildren(root);
        if (!children || children->size() != 1) {
            return std::nullopt;
        }
        root = children->front();
    }
    if (std::string_view(root.name()) != "dict") {
        return std::nullopt;
    }
    return parseDict(root, 1);
}

}  // namespace engine
