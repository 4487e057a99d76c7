// getrandom for the shared device-id code: this C library declares it but has no body. The
// browser's secure generator (crypto.getRandomValues) answers through getentropy, which takes at
// most 256 bytes a call.

#include <errno.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>

extern "C" ssize_t getrandom(void* buffer, size_t length, unsigned int) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    std::size_t filled = 0;
    while (filled < length) {
        const std::size_t piece = std::min<std::size_t>(256, length - filled);
        if (getentropy(bytes + filled, piece) != 0) {
            return filled > 0 ? ssize_t(filled) : -1;
        }
        filled += piece;
    }
    return ssize_t(filled);
}
