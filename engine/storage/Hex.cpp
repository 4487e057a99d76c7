/*
 * Renders bytes as lowercase hex, two digits each with the high half first, so 0x1f becomes "1f".
 * The 64-bit FNV-1a hash uses the same routine.
 */
#include "engine/storage/Hex.h"

#include <array>
#include <cstdint>

namespace engine {

std::string hexOf(const unsigned char* bytes, std::size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0xf];
    }
    return text;
}

std::string hexOf(std::string_view bytes) {
    return hexOf(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

std::string fnv1a64Hex(std::string_view bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char byte : bytes) {
        // Unsigned overflow wraps modulo 2^64, which the hash relies on.
        hash = (hash ^ byte) * 0x100000001b3ull;
    }
    std::array<unsigned char, 8> bigEndian{};
    // Filling from the last byte puts the highest first, so leading zeros are kept and the text
    // has 16 digits.
    for (int i = 7; i >= 0; --i, hash >>= 8) {
        bigEndian[static_cast<std::size_t>(i)] = static_cast<unsigned char>(hash & 0xff);
    }
    return hexOf(bigEndian.data(), bigEndian.size());
}

}  // namespace engine
