// SoundPlayer: the instance, the output, music. Effects are in SoundEffects.cpp.

#include "engine/audio/SoundPlayer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "engine/audio/MixerVolumeInternal.h"
#include "engine/audio/QuietAlsa.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

// Created by the first getInstance and deleted by destroyInstance. There is no lock around it, so
// those calls must not run at the same time.
SoundPlayer* instance = nullptr;
// When set, wins over the environment. It outlives destroyInstance, so the next instance uses it
// too.
std::optional<AudioOutput> chosenOutput;

constexpr int kFrequency = 44100;
constexpr int kChannels = 2;
// In sample frames: 1024 at 44100 per second is about 23 ms of sound per buffer.
constexpr int kChunkSize = 1024;
constexpr int kMixingChannels = 32;

// The match is exact and case matters; an unset variable or any other text means Device.
AudioOutput outputFromEnvironment() {
    const char* value = std::getenv("VANTORELLE_AUDIO");
    const std::string_view text = value ? value : "";
    if (text == "silent") {
        return AudioOutput::Silent;
    }
    if (text == "none") {
        return AudioOutput::None;
    }
    return AudioOutput::Device;
}

// Opens all or nothing: if the mixer fails, the subsystem started just before is shut down again,
// so a second try starts afresh. A null driver leaves the choice to SDL.
bool openWithDriver(const char* driver) {
    if (driver) {
        // Override priority is needed to win over a driver named in SDL's own environment
        // variable. The hint is reset below, so it does not affect later opens.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
    }
    bool opened = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (opened && Mix_OpenAudio(kFrequency, AUDIO_S16SYS, kChannels, kChunkSize) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        opened = false;
    }
    if (driver) {
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    }
    return opened;
}

}  // namespace

// Rounds to the nearest step: 0.5 gives 64, and 0.3 (38.4) gives 38.
int toMixerVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

SoundPlayer* SoundPlayer::getInstance() {
    if (!instance) {
        instance = new SoundPlayer(chosenOutput.value_or(outputFromEnvironment()));
    }
    return instance;
}

void SoundPlayer::destroyInstance() {
    delete instance;
    instance = nullptr;
}

// Read only when an instance is created, so a call made while one exists changes nothing until it
// is destroyed.
void SoundPlayer::setOutput(AudioOutput output) {
    chosenOutput = output;
}

SoundPlayer::SoundPlayer(AudioOutput requested) {
    // True for Device and for Silent, since both have an open mixer. The other methods test it
    // before calling SDL_mixer.
    mixing_ = openOutput(requested);
    if (mixing_) {
        Mix_AllocateChannels(kMixingChannels);
        channelOwners_.assign(kMixingChannels, 0);
        // SDL_mixer marks a paused channel with the tick count, so a pause at tick 0 is lost.
        while (SDL_GetTicks() == 0) {
            SDL_Delay(1);
        }
    }
}

// Chunks and music must be freed while the mixer is still open, hence freeAll first. Without
// mixing there is nothing to close, as openOutput has already undone its own steps.
SoundPlayer::~SoundPlayer() {
    freeAll();
    if (mixing_) {
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

bool SoundPlayer::openOutput(AudioOutput requested) {
    if (requested == AudioOutput::None) {
        output_ = AudioOutput::None;
        return false;
    }
    // MP3 support is what the game needs; the other decoders load on demand.
    if ((Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0) {
        logWarning(std::string("audio: no MP3 decoder: ") + Mix_GetError());
    }
    if (requested == AudioOutput::Device) {
        bool opened = false;
        {
            // The inner block ends its lifetime right after the attempt, before anything is logged
            // or played.
            const QuietAlsa quiet;
            opened = openWithDriver(nullptr);
        }
        if (opened) {
            output_ = AudioOutput::Device;
            return true;
        }
        logWarning(std::string("audio: no sound device (") + SDL_GetError() +
                   "), playing silently");
    }
    // The dummy driver discards the sound but the mixer still runs, so unlooped music comes to its
    // end as usual.
    if (openWithDriver("dummy")) {
        output_ = AudioOutput::Silent;
        return true;
    }
    logWarning(std::string("audio: cannot open any output: ") + SDL_GetError());
    // Balances Mix_Init here because the destructor skips it when mixing_ is false.
    Mix_Quit();
    output_ = AudioOutput::None;
    return false;
}

// Playback is halted first so that nothing being freed is still in use.
void SoundPlayer::freeAll() {
    if (mixing_) {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
    }
    effects_.clear();
    std::fill(channelOwners_.begin(), channelOwners_.end(), 0);
    for (auto& [key, chunk] : pitched_) {
        Mix_FreeChunk(chunk);
    }
    pitched_.clear();
    for (auto& [path, chunk] : chunks_) {
        Mix_FreeChunk(chunk);
    }
    chunks_.clear();
    for (auto& [path, music] : musics_) {
        Mix_FreeMusic(music);
    }
    musics_.clear();
    musicState_ = SoundState::Stopped;
}

// --- music -------------------------------------------------------------------------------------

Mix_Music* SoundPlayer::loadMusic(const std::string& path) {
    if (!mixing_) {
        return nullptr;
    }
    // One loaded copy per path, owned by this map. Failed loads are not stored, so a later call
    // tries the file again.
    if (auto found = musics_.find(path); found != musics_.end()) {
        return found->second;
    }
    Mix_Music* music = Mix_LoadMUS(path.c_str());
    if (!music) {
        logWarning("audio: cannot load music " + path + ": " + Mix_GetError());
        return nullptr;
    }
    musics_.emplace(path, music);
    return music;
}

bool SoundPlayer::preloadMusic(const std::string& path) {
    // With no mixer there is nothing to load, which counts as success.
    return !mixing_ || loadMusic(path) != nullptr;
}

bool SoundPlayer::playMusic(const std::string& path, bool loop) {
    // The old music stops before the new one is loaded, so a failed load leaves silence. It stays
    // cached, and musicPath_ still names it.
    stopMusic(false);
    if (!mixing_) {
        musicPath_ = path;
        musicState_ = SoundState::Playing;
        return true;
    }
    Mix_Music* music = loadMusic(path);
    if (!music) {
        return false;
    }
    Mix_VolumeMusic(toMixerVolume(musicVolume_));
    // For music, 1 means played once and -1 means without end.
    if (Mix_PlayMusic(music, loop ? -1 : 1) != 0) {
        logWarning("audio: cannot play music " + path + ": " + Mix_GetError());
        return false;
    }
    musicPath_ = path;
    musicState_ = SoundState::Playing;
    return true;
}

void SoundPlayer::stopMusic(bool release) {
    if (mixing_) {
        Mix_HaltMusic();
    }
    musicState_ = SoundState::Stopped;
    // The path is kept after a plain stop, so a later call with release can still free that music.
    if (release && !musicPath_.empty()) {
        if (auto found = musics_.find(musicPath_); found != musics_.end()) {
            Mix_FreeMusic(found->second);
            musics_.erase(found);
        }
        musicPath_.clear();
    }
}

void SoundPlayer::pauseMusic() {
    // Asks getMusicState, not the field, so that music which has ended by itself is not marked as
    // paused.
    if (getMusicState() != SoundState::Playing) {
        return;
    }
    if (mixing_) {
        Mix_PauseMusic();
    }
    musicState_ = SoundState::Paused;
}

void SoundPlayer::resumeMusic() {
    if (getMusicState() != SoundState::Paused) {
        return;
    }
    if (mixing_) {
        Mix_ResumeMusic();
    }
    musicState_ = SoundState::Playing;
}

// Mix_PlayingMusic also reports paused music as playing, so a pause is not taken for the end.
// Without a mixer the stored state is the answer, and even unlooped music stays Playing until it
// is paused or stopped.
SoundState SoundPlayer::getMusicState() {
    // Music that is not looped ends by itself.
    if (mixing_ && musicState_ != SoundState::Stopped && !Mix_PlayingMusic()) {
        musicState_ = SoundState::Stopped;
    }
    return musicState_;
}

void SoundPlayer::setMusicVolume(float volume) {
    // Clamp would let NaN through, so values that are not finite become 0, infinity included. The
    // volume is kept without a mixer too.
    musicVolume_ = std::clamp(std::isfinite(volume) ? volume : 0.0f, 0.0f, 1.0f);
    if (mixing_) {
        Mix_VolumeMusic(toMixerVolume(musicVolume_));
    }
}

}  // namespace engine
