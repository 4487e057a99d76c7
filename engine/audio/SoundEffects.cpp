// SoundPlayer: effects.

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/audio/MixerVolumeInternal.h"
#include "engine/audio/Resample.h"
#include "engine/audio/SoundPlayer.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

constexpr int kMaxMixingChannels = 256;
constexpr float kMinPitch = 0.25f;
constexpr float kMaxPitch = 4.0f;

// A chunk that owns a copy of the samples; Mix_FreeChunk frees both.
Mix_Chunk* makeChunk(const std::vector<std::int16_t>& samples) {
    // Both blocks come from SDL_malloc because Mix_FreeChunk releases them with SDL's own free.
    auto* chunk = static_cast<Mix_Chunk*>(SDL_malloc(sizeof(Mix_Chunk)));
    const std::size_t bytes = samples.size() * sizeof(std::int16_t);
    // At least one byte is requested, so null means failure even for an empty sample list.
    auto* buffer = static_cast<Uint8*>(SDL_malloc(bytes > 0 ? bytes : 1));
    if (!chunk || !buffer) {
        SDL_free(chunk);
        SDL_free(buffer);
        return nullptr;
    }
    std::memcpy(buffer, samples.data(), bytes);
    // Tells SDL_mixer that the chunk owns its buffer.
    chunk->allocated = 1;
    chunk->abuf = buffer;
    chunk->alen = static_cast<Uint32>(bytes);
    chunk->volume = MIX_MAX_VOLUME;
    return chunk;
}

}  // namespace

Mix_Chunk* SoundPlayer::loadChunk(const std::string& path) {
    if (auto found = chunks_.find(path); found != chunks_.end()) {
        return found->second;
    }
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) {
        logWarning("audio: cannot load effect " + path + ": " + Mix_GetError());
        return nullptr;
    }
    // The cache keeps ownership, so callers must not free the chunk. Failed loads are not stored
    // and are tried again on the next call.
    chunks_.emplace(path, chunk);
    return chunk;
}

// SDL_mixer plays every chunk at the device rate, so another pitch is a resampled copy, made
// once per file and pitch.
Mix_Chunk* SoundPlayer::chunkAtPitch(const std::string& path, float pitch) {
    Mix_Chunk* original = loadChunk(path);
    // Thousandths make an exact map key: pitches 1.2 and 1.2004 both become 1200 and share a copy.
    const int milli = static_cast<int>(std::lround(pitch * 1000));
    if (!original || milli == 1000) {
        return original;
    }
    const auto key = std::make_pair(path, milli);
    if (auto found = pitched_.find(key); found != pitched_.end()) {
        return found->second;
    }
    int frequency = 0;
    int channels = 0;
    Uint16 format = 0;
    // The resampler reads only signed 16-bit samples in native byte order; with another device
    // format the effect plays at its normal pitch.
    if (!Mix_QuerySpec(&frequency, &format, &channels) || format != AUDIO_S16SYS || channels <= 0) {
        return original;
    }
    // Bytes to frames: 17640 bytes of stereo are 8820 samples, or 4410 frames.
    const std::size_t frames = original->alen / sizeof(std::int16_t) / channels;
    Mix_Chunk* chunk = makeChunk(resampleFrames(
        reinterpret_cast<const std::int16_t*>(original->abuf), frames, channels, milli / 1000.0));
    if (!chunk) {
        return original;
    }
    pitched_.emplace(key, chunk);
    return chunk;
}

bool SoundPlayer::preloadEffect(const std::string& path) {
    // Without a mixer there is nothing to load, which counts as success.
    return !mixing_ || loadChunk(path) != nullptr;
}

int SoundPlayer::startOnChannel(Mix_Chunk* chunk, bool loop) {
    while (true) {
        // Channel -1 asks for the first free channel, and loop count -1 repeats endlessly.
        const int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
        if (channel >= 0) {
            return channel;
        }
        // The argument -1 only queries the number of channels.
        const int allocated = Mix_AllocateChannels(-1);
        if (allocated >= kMaxMixingChannels) {
            return -1;
        }
        // All channels busy: grow rather than refuse.
        Mix_AllocateChannels(allocated * 2);
        // Kept as long as the channel list, since it is indexed by channel number; 0 means no
        // owner.
        channelOwners_.resize(static_cast<std::size_t>(allocated) * 2, 0);
    }
}

EffectId SoundPlayer::playEffect(const std::string& path, bool loop, float pitch, float pan,
                                 float gain) {
    // Taken before anything can fail, so every call returns a fresh id. An effect that could not
    // start has no entry and reads as Stopped.
    const EffectId id = nextId_++;
    sweepEffects();
    Effect effect;
    effect.path = path;
    effect.gain = std::clamp(std::isfinite(gain) ? gain : 0.0f, 0.0f, 1.0f);
    if (!mixing_) {
        // Nothing mixes, so nothing takes time: only a loop is still playing afterwards.
        if (loop) {
            effects_.emplace(id, effect);
        }
        return id;
    }
    // A pitch that is not finite plays as 1, and others are limited, so 10 becomes 4.
    pitch = std::clamp(std::isfinite(pitch) ? pitch : 1.0f, kMinPitch, kMaxPitch);
    Mix_Chunk* chunk = chunkAtPitch(path, pitch);
    if (!chunk) {
        return id;
    }
    const int channel = startOnChannel(chunk, loop);
    if (channel < 0) {
        logWarning("audio: no free channel for " + path);
        return id;
    }
    // A channel handed out again has finished whatever it played before.
    if (const EffectId previous = channelOwners_[channel]; previous != 0) {
        // The old id must go, or stopping it later would halt the new sound on this channel.
        effects_.erase(previous);
    }
    channelOwners_[channel] = id;
    effect.channel = channel;
    pan = std::clamp(std::isfinite(pan) ? pan : 0.0f, -1.0f, 1.0f);
    // Panning only lowers the far side: pan 0.5 gives left 128 and right 255. Pan 0 gives 255 on
    // both, which also clears panning left on the channel by an earlier effect.
    const auto left = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1 - pan)));
    const auto right = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1 + pan)));
    Mix_SetPanning(channel, left, right);
    // Volume belongs to the channel and outlasts a sound, so it is set for every new effect.
    applyEffectVolume(effect);
    effects_.emplace(id, effect);
    return id;
}

void SoundPlayer::applyEffectVolume(const Effect& effect) const {
    if (mixing_ && effect.channel >= 0) {
        Mix_Volume(effect.channel, toMixerVolume(effect.gain * effectsVolume_));
    }
}

// Drops effects that ended by themselves. The methods that report or change play state call this
// first, so that finished ones are not taken for playing.
void SoundPlayer::sweepEffects() {
    if (!mixing_) {
        return;
    }
    for (auto it = effects_.begin(); it != effects_.end();) {
        // A paused channel still counts as playing.
        if (!Mix_Playing(it->second.channel)) {
            channelOwners_[it->second.channel] = 0;
            // Erasing returns the next iterator, which keeps the loop valid.
            it = effects_.erase(it);
        } else {
            ++it;
        }
    }
}

void SoundPlayer::stopEffect(EffectId id) {
    const auto found = effects_.find(id);
    if (found == effects_.end()) {
        return;
    }
    // No sweep is needed: an entry is removed when its channel is handed on, so the channel still
    // belongs to this id even if its sound has ended.
    if (mixing_) {
        Mix_HaltChannel(found->second.channel);
        channelOwners_[found->second.channel] = 0;
    }
    effects_.erase(found);
}

void SoundPlayer::pauseEffect(EffectId id) {
    sweepEffects();
    const auto found = effects_.find(id);
    // Unknown, finished and already paused effects are left alone.
    if (found == effects_.end() || found->second.state != SoundState::Playing) {
        return;
    }
    if (mixing_) {
        Mix_Pause(found->second.channel);
    }
    found->second.state = SoundState::Paused;
}

void SoundPlayer::resumeEffect(EffectId id) {
    sweepEffects();
    const auto found = effects_.find(id);
    if (found == effects_.end() || found->second.state != SoundState::Paused) {
        return;
    }
    if (mixing_) {
        Mix_Resume(found->second.channel);
    }
    found->second.state = SoundState::Playing;
}

SoundState SoundPlayer::getEffectState(EffectId id) {
    sweepEffects();
    const auto found = effects_.find(id);
    return found == effects_.end() ? SoundState::Stopped : found->second.state;
}

void SoundPlayer::stopAllEffects() {
    if (mixing_) {
        // Channel -1 halts them all.
        Mix_HaltChannel(-1);
    }
    effects_.clear();
    // Owners are cleared along with the effects, so no channel refers to an id that is gone.
    std::fill(channelOwners_.begin(), channelOwners_.end(), 0);
}

void SoundPlayer::pauseAllEffects() {
    // Swept first, so that only effects still on a channel are marked as paused.
    sweepEffects();
    if (mixing_) {
        Mix_Pause(-1);
    }
    for (auto& [id, effect] : effects_) {
        effect.state = SoundState::Paused;
    }
}

void SoundPlayer::resumeAllEffects() {
    sweepEffects();
    if (mixing_) {
        Mix_Resume(-1);
    }
    for (auto& [id, effect] : effects_) {
        effect.state = SoundState::Playing;
    }
}

// Stops the effects using this file before releasing its chunks, pitched copies included, so no
// channel is left playing freed samples. A later play loads the file again.
void SoundPlayer::unloadEffect(const std::string& path) {
    for (auto it = effects_.begin(); it != effects_.end();) {
        if (it->second.path == path) {
            if (mixing_) {
                Mix_HaltChannel(it->second.channel);
                channelOwners_[it->second.channel] = 0;
            }
            it = effects_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = pitched_.begin(); it != pitched_.end();) {
        // The key pairs path and pitch, so one file may have several copies here.
        if (it->first.first == path) {
            Mix_FreeChunk(it->second);
            it = pitched_.erase(it);
        } else {
            ++it;
        }
    }
    if (auto found = chunks_.find(path); found != chunks_.end()) {
        Mix_FreeChunk(found->second);
        chunks_.erase(found);
    }
}

void SoundPlayer::setEffectsVolume(float volume) {
    effectsVolume_ = std::clamp(std::isfinite(volume) ? volume : 0.0f, 0.0f, 1.0f);
    // Each effect keeps its own gain, and the two are multiplied: gain 0.5 at volume 0.5 plays at
    // 0.25, so raising the volume later restores the balance.
    for (const auto& [id, effect] : effects_) {
        applyEffectVolume(effect);
    }
}

}  // namespace engine
