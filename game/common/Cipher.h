#pragma once

// The one cipher of the game: AES-256-CBC with a zero IV over zero-filled whole blocks, and
// base64 for text. The key is the 22-character key setting; it is passed in, never built in,
// so the game, the content tools and the server share this code with their own configuration.
// Nothing here keeps state between calls.

#include <cstddef>
#include <string>
#include <string_view>

namespace vantorelle::cipher {

inline constexpr std::size_t kKeyLength = 22;  // length of the key setting
inline constexpr std::size_t kBlockSize = 16;

// Bare cipher step on whole blocks, in place. The key's bytes fill a 32-byte AES-256 key (the
// rest zero; bytes past 32 are ignored). Returns false and leaves the data untouched when the
// length is not a whole number of blocks.
bool encryptBlocks(std::string_view key, unsigned char* data, std::size_t length);
bool decryptBlocks(std::string_view key, unsigned char* data, std::size_t length);

// Raw ciphertext of a text zero-filled to whole blocks (an archive member, a resource file).
// Empty input gives an empty result.
std::string encryptBytes(std::string_view key, std::string_view plain);
// Plaintext of raw ciphertext up to its first zero byte; empty when the length is not a whole
// number of blocks.
std::string decryptBytes(std::string_view key, std::string_view ciphertext);

// The string cipher: base64 of encryptBytes, and its inverse (empty for empty, undecodable or
// non-block-sized input).
std::string encrypt(std::string_view key, std::string_view text);
std::string decrypt(std::string_view key, std::string_view text);

// Standard base64 (RFC 4648 alphabet, '=' fill, no line breaks). base64Decode returns every
// decoded byte, or an empty string for invalid input.
std::string base64Encode(std::string_view bytes);
std::string base64Decode(std::string_view text);

// The bytes before the first zero byte (all of them when there is none).
std::string_view cutAtZero(std::string_view bytes);

}  // namespace vantorelle::cipher
