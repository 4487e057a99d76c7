/*
 * Writes prefixed, newline-terminated messages to stderr.
 */
#include "engine/core/Log.h"

#include <cstdio>

namespace engine {

void logWarning(std::string_view message) {
    // A string_view need not end in a null character, so the length is passed as the precision,
    // which printf requires as an int.
    std::fprintf(stderr, "engine warning: %.*s\n", static_cast<int>(message.size()),
                 message.data());
}

void logError(std::string_view message) {
    std::fprintf(stderr, "engine error: %.*s\n", static_cast<int>(message.size()), message.data());
}

}  // namespace engine
