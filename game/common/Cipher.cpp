/*
 * Encrypts and decrypts with mbed TLS and converts to and from base64. Both directions meet in
 * cryptBlocks, which checks the length, sets up the key and runs CBC over the caller's buffer.
 * Around it, encryptBytes adds the zero fill and decryptBytes cuts it off again, and encrypt and
 * decrypt add the base64 layer. Failures come back as false or an empty string, so a caller of the
 * string functions cannot tell a failure from an empty result.
 */
#include "game/common/Cipher.h"

#include <mbedtls/aes.h>
#include <mbedtls/base64.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace vantorelle::cipher {
namespace {

using Key = std::array<unsigned char, 32>;

Key expandKey(std::string_view key) {
    Key bytes{};
    // The smaller size bounds the copy: a 22-byte key fills bytes 0 to 21 and leaves the last ten
    // at zero.
    std::memcpy(bytes.data(), key.data(), std::min(key.size(), bytes.size()));
    return bytes;
}

bool cryptBlocks(std::string_view key, unsigned char* data, std::size_t length, int mode) {
    if (length % kBlockSize != 0) {
        return false;
    }
    if (length == 0) {
        return true;
    }
    const Key bytes = expandKey(key);
    mbedtls_aes_context aes;
    mbedtls_aes_init(&aes);
    // CBC needs the key schedule of its direction, so the mode selects the setup as well as the
    // operation.
    const int keyed = mode == MBEDTLS_AES_ENCRYPT ? mbedtls_aes_setkey_enc(&aes, bytes.data(), 256)
                                                  : mbedtls_aes_setkey_dec(&aes, bytes.data(), 256);
    // Every call starts its own chain from a zero IV.
    unsigned char iv[kBlockSize] = {};
    // CBC works in place: mbed TLS keeps the previous ciphertext block before overwriting.
    const int done = keyed == 0 ? mbedtls_aes_crypt_cbc(&aes, mode, length, iv, data, data) : -1;
    // Reached whether or not the key setup worked, so the context is released on each path after
    // its init.
    mbedtls_aes_free(&aes);
    return done == 0;
}

}  // namespace

bool encryptBlocks(std::string_view key, unsigned char* data, std::size_t length) {
    return cryptBlocks(key, data, length, MBEDTLS_AES_ENCRYPT);
}

bool decryptBlocks(std::string_view key, unsigned char* data, std::size_t length) {
    return cryptBlocks(key, data, length, MBEDTLS_AES_DECRYPT);
}

std::string encryptBytes(std::string_view key, std::string_view plain) {
    if (plain.empty()) {
        return {};
    }
    // Rounds up to whole blocks: 17 bytes become 32, while 16 stay 16 with no extra block. The
    // original length is not stored, so a text holding a zero byte comes back cut there.
    const std::size_t padded = (plain.size() + kBlockSize - 1) / kBlockSize * kBlockSize;
    std::string buffer(plain);
    buffer.resize(padded, '\0');
    if (!encryptBlocks(key, reinterpret_cast<unsigned char*>(buffer.data()), buffer.size())) {
        return {};
    }
    return buffer;
}

std::string decryptBytes(std::string_view key, std::string_view ciphertext) {
    std::string buffer(ciphertext);
    if (buffer.empty() ||
        !decryptBlocks(key, reinterpret_cast<unsigned char*>(buffer.data()), buffer.size())) {
        return {};
    }
    // The new size is computed before resize changes the buffer the view points into.
    buffer.resize(cutAtZero(buffer).size());
    return buffer;
}

std::string encrypt(std::string_view key, std::string_view text) {
    return base64Encode(encryptBytes(key, text));
}

std::string decrypt(std::string_view key, std::string_view text) {
    return decryptBytes(key, base64Decode(text));
}

std::string base64Encode(std::string_view bytes) {
    if (bytes.empty()) {
        return {};
    }
    // Four characters for each started group of three bytes, plus one for the terminating zero
    // mbed TLS writes: 16 bytes need 25, and the resize below leaves 24.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    std::size_t written = 0;
    if (mbedtls_base64_encode(reinterpret_cast<unsigned char*>(out.data()), out.size(), &written,
                              reinterpret_cast<const unsigned char*>(bytes.data()),
                              bytes.size()) != 0) {
        return {};
    }
    out.resize(written);
    return out;
}

std::string base64Decode(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t needed = 0;
    // A first call with no room validates the text and reports the decoded size.
    const int probe = mbedtls_base64_decode(nullptr, 0, &needed, in, text.size());
    // "Buffer too small" is the expected answer of the probe for valid text; other errors mean
    // invalid input.
    if (probe != 0 && probe != MBEDTLS_ERR_BASE64_BUFFER_TOO_SMALL) {
        return {};
    }
    std::string out(needed, '\0');
    std::size_t written = 0;
    if (mbedtls_base64_decode(reinterpret_cast<unsigned char*>(out.data()), out.size(), &written,
                              in, text.size()) != 0) {
        return {};
    }
    out.resize(written);
    return out;
}

// Without a zero byte find returns npos, the largest value, so the minimum is the full size. The
// result points into the argument and must not outlive it.
std::string_view cutAtZero(std::string_view bytes) {
    return bytes.substr(0, std::min(bytes.find('\0'), bytes.size()));
}

}  // namespace vantorelle::cipher
