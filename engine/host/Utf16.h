#pragma once

#include <string>
#include <string_view>

namespace engine {

// UTF-8 <-> UTF-16, the form Java strings hold. Characters beyond the basic plane (emoji) become
// surrogate pairs and come back as one four-byte sequence; U+0000 is an ordinary character. An
// invalid UTF-8 sequence or a lone surrogate becomes U+FFFD.
std::u16string utf16FromUtf8(std::string_view text);
std::string utf8FromUtf16(std::u16string_view text);

}  // namespace engine
