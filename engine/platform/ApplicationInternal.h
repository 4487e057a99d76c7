#pragma once

// Internal to engine/platform: what the frame loops (ApplicationRun*.cpp) share with the
// application.

#include <vector>

#include "engine/platform/InputEvent.h"

namespace engine::platform_internal {

// The events posted from other threads since the last call.
std::vector<InputEvent> takePosted();
// Whether postEvent accepts events (only while a loop runs); drops any waiting.
void setAcceptingPosts(bool accepting);

}  // namespace engine::platform_internal
