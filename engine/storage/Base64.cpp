#include "engine/storage/Base64.h"

#include <mbedtls/base64.h>

namespace engine {

namespace {

bool isAlphabet(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
}

// The decoder of mbed TLS skips line breaks and reports success with no output for unpadded
// text, so the strict form is checked here first.
bool isCanonical(std::string_view text) {
    if (text.size() % 4 != 0) {
        return false;
    }
    size_t padding = 0;
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') {
        ++padding;
    }
    for (size_t i = 0; i < text.size() - padding; ++i) {
        if (!isAlphabet(text[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string Base64::encode(std::string_view bytes) {
    if (bytes.empty()) {
        return {};
    }
    // Room for the terminating NUL that mbed TLS writes.
    std::string text((bytes.size() + 2) / 3 * 4 + 1, '\0');
    size_t written = 0;
    if (mbedtls_base64_encode(reinterpret_cast<unsigned char*>(text.data()), text.size(), &written,
                              reinterpret_cast<const unsigned char*>(bytes.data()),
                              bytes.size()) != 0) {
        return {};
    }
    text.resize(written);
    return text;
}

std::optional<std::string> Base64::decode(std::string_view text) {
    if (!isCanonical(text)) {
        return std::nullopt;
    }
    if (text.empty()) {
        return std::string();
    }
    std::string bytes(text.size() / 4 * 3, '\0');
    size_t written = 0;
    if (mbedtls_base64_decode(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(),
                              &written, reinterpret_cast<const unsigned char*>(text.data()),
                              text.size()) != 0) {
        return std::nullopt;
    }
    bytes.resize(written);
    return bytes;
}

}  // namespace engine
