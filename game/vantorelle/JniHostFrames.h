#pragma once

#include <functional>

namespace vantorelle {

// What a Java host's native side draws while the game is in the background (a rewarded video's
// cover, on the game's clock): the run nativeStart makes calls it as the desktop host's run
// calls its own (engine::RunOptions::backgroundFrame). Set before nativeStart, cleared (an
// empty function) after it returns; the thread that calls nativeStart.
void setJniBackgroundFrame(std::function<bool(float dt)> frame);

}  // namespace vantorelle
