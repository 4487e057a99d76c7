#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Variant.h"

namespace engine {

// Dictionary property lists in the XML form: a <plist> whose one element is a <dict>.
//
// Reading maps <string> and <date> to strings, <data> to its decoded bytes, <integer> to int (to
// double beyond the range of int), <real> to double, <true/> and <false/> to bool, <array> to a
// vector and <dict> to a map; a later duplicate key wins.
//
// Writing maps int to <integer>, float and double to <real> (shortest text that reads back
// exactly; "nan", "+infinity", "-infinity"), bool to <true/> or <false/>, vectors to <array> and
// maps to <dict> with keys in byte order, so equal maps give equal bytes. A string goes out as
// <string> when it is XML text (valid UTF-8, no NUL, no carriage return or other control
// character but tab and newline) and as <data> otherwise, so every byte string reads back
// unchanged. Keys are always written as text, so they should be XML text too (names, GUIDs).
// Null values have no plist form and are left out, in dictionaries and arrays alike.
class Plist {
public:
    Plist() = delete;

    // The top-level dictionary, or std::nullopt when the bytes are not a well-formed dictionary
    // plist (bad XML, another root, an unknown element, a key without a value, a number that does
    // not parse, nesting deeper than 256 levels).
    static std::optional<VariantMap> parseDictionary(std::string_view bytes);

    // The complete document, UTF-8, tab-indented, ending in a newline.
    static std::string writeDictionary(const VariantMap& map);
};

}  // namespace engine
