/*
 * Turns bytes from the system's generator into hex text. newIdCode() and newStamp() differ in
 * length alone, and looksLikeIdCode() checks for the shape newIdCode() produces, not whether such
 * a code was issued.
 */
#include "server/app/SecureRandom.h"

#include <sys/random.h>

#include <cerrno>
#include <stdexcept>
#include <vector>

namespace vantorelle::server {

namespace {

constexpr std::size_t kIdCodeBytes = 16;
// Twelve bytes give 24 digits, so a stamp does not pass looksLikeIdCode(), which wants 32.
constexpr std::size_t kStampBytes = 12;

}  // namespace

std::string secureRandomHex(std::size_t bytes) {
    std::vector<unsigned char> buffer(bytes);
    std::size_t filled = 0;
    // A call may return fewer bytes than asked; the loop asks for the rest, so no zero bytes
    // remain in the result.
    while (filled < bytes) {
        ssize_t got = getrandom(buffer.data() + filled, bytes - filled, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::runtime_error("the system's secure random generator failed");
        }
        filled += static_cast<std::size_t>(got);
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes * 2);
    for (unsigned char byte : buffer) {
        // High half first: the byte 0xa7 becomes "a7".
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0x0f];
    }
    return hex;
}

std::string newIdCode() {
    return secureRandomHex(kIdCodeBytes);
}

std::string newStamp() {
    return secureRandomHex(kStampBytes);
}

bool looksLikeIdCode(std::string_view text) {
    if (text.size() != kIdCodeBytes * 2) {
        return false;
    }
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

}  // namespace vantorelle::server
