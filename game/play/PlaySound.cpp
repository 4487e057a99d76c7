/*
 * Plays effects through the audio engine, then passes the name to a single observer held in a
 * function-local static; setting a new one replaces the last.
 */
#include "game/play/PlaySound.h"

#include "game/common/AudioEngine.h"

namespace vantorelle::play {
namespace {

std::function<void(const std::string&)>& observer() {
    static std::function<void(const std::string&)> instance;
    return instance;
}

}  // namespace

void playEffect(const char* name) {
    AudioEngine::playEffect(name, 1.0f, false);
    if (observer()) {
        observer()(name);
    }
}

void setEffectObserver(std::function<void(const std::string&)> newObserver) {
    observer() = std::move(newObserver);
}

}  // namespace vantorelle::play
