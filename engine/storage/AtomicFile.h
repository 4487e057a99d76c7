#pragma once

#include <string>
#include <string_view>

namespace engine {

// Replaces the file at `path` with `bytes` through a temporary file in the same directory that
// is flushed to disk and then renamed over the target, so a crash leaves either the old file or
// the new one, never a mix. The parent directory must exist. Returns false, leaving the old file
// untouched and no temporary file behind, when any step fails.
bool writeFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace engine
