#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// Lowercase hex, two digits a byte, in order.
std::string hexOf(const unsigned char* bytes, std::size_t size);
std::string hexOf(std::string_view bytes);

// FNV-1a, 64 bits, as 16 lowercase hex digits: a cheap seal that shows damage to a stored file,
// no defence against anyone who means it. Stored files hold this text, so it must not change.
std::string fnv1a64Hex(std::string_view bytes);

}  // namespace engine
