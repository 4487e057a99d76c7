#pragma once

#include <string_view>

namespace engine {

// Misuse of the engine is reported here and then ignored; nothing in the engine ends the
// process. Messages go to stderr with the given level prefix.
void logWarning(std::string_view message);
void logError(std::string_view message);

}  // namespace engine
