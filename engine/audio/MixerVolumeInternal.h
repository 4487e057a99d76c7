#pragma once

// Internal to engine/audio.

namespace engine {

// 0 to 1 (clamped) as SDL_mixer's 0 to 128.
int toMixerVolume(float volume);

}  // namespace engine
