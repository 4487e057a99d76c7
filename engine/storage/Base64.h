#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Base64 of RFC 4648: the standard alphabet, "=" padding, no line breaks. Byte strings travel as
// std::string.
class Base64 {
public:
    Base64() = delete;

    static std::string encode(std::string_view bytes);

    // The decoded bytes, or std::nullopt when the text is not canonical base64: a length that is
    // not a multiple of 4, a character outside the alphabet (whitespace and line breaks
    // included), or padding anywhere but at the end. The empty text decodes to empty bytes.
    static std::optional<std::string> decode(std::string_view text);
};

}  // namespace engine
