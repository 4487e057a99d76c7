#pragma once

// The play scene's effects ("black", "white", "blank", "check", "hint", "result") through the
// audio service, with an observer for tests and tools that need to know what was played.

#include <functional>
#include <string>

namespace vantorelle::play {

void playEffect(const char* name);

// Told the name of every effect played through playEffect; empty to stop.
void setEffectObserver(std::function<void(const std::string&)> observer);

}  // namespace vantorelle::play
