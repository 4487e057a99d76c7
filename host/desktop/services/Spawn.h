#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace vantorelle::desktop {

// Starts `program` (looked up in PATH unless it holds a '/') with these arguments, as an
// argument vector: no shell ever sees them. The child's id, or nullopt with the reason in
// `error`. The caller reaps the child (reapIfExited).
std::optional<pid_t> spawnProgram(const std::string& program,
                                  const std::vector<std::string>& arguments, std::string* error);

// True once the child has ended and was reaped; false while it runs.
bool reapIfExited(pid_t child);

// The desktop's URL opener for an http or https address (xdg-open); any other text is refused,
// so nothing that looks like an option reaches the opener.
std::optional<pid_t> spawnUrlOpener(const std::string& url, std::string* error);

}  // namespace vantorelle::desktop
