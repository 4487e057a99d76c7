#pragma once

// SoundPlayer: one looping music channel and any number of sound effects, on SDL_mixer.
//   - output: a real device, else a silent device that still mixes in real time (the same
//     states and durations), else none at all (states only)
//   - music: preload, play, stop (optionally freeing it), pause, resume, state, volume
//   - effects: preload, play (loop, pitch, pan, gain) -> an id, stop, pause, resume, state of an
//     id, stop / pause / resume all, unload, volume
// Files are full paths (MP3, WAV, OGG, ...). Effect ids are unique and increase; an effect that
// ends by itself, is stopped, or could not start reads as Stopped, and its channel is free
// again. Main thread only.

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine {

enum class AudioOutput {
    // The system's device; the silent one when it cannot open.
    Device,
    // SDL's dummy driver: nothing is heard, but sounds play and end as on a device.
    Silent,
    // No mixing: files are not read (every load succeeds), non-looping effects end at once,
    // looping ones and music play until stopped.
    None,
};

enum class SoundState { Stopped, Playing, Paused };

using EffectId = std::uint32_t;

class SoundPlayer {
public:
    static SoundPlayer* getInstance();
    // Stops everything, frees every sound and closes the output.
    static void destroyInstance();

    // The output the next getInstance opens. The environment variable VANTORELLE_AUDIO
    // ("silent" or "none") chooses it when this is not called.
    static void setOutput(AudioOutput output);
    // What was actually opened.
    AudioOutput getOutput() const { return output_; }

    // --- music -----------------------------------------------------------------------------
    bool preloadMusic(const std::string& path);
    // Replaces what is playing. False (and Stopped) when the file does not load.
    bool playMusic(const std::string& path, bool loop = true);
    // `release` frees the music's data; a later play loads it again.
    void stopMusic(bool release = false);
    void pauseMusic();
    void resumeMusic();
    SoundState getMusicState();
    // Playing, and not paused.
    bool isMusicPlaying() { return getMusicState() == SoundState::Playing; }
    // 0 to 1, clamped.
    void setMusicVolume(float volume);
    float getMusicVolume() const { return musicVolume_; }

    // --- effects ---------------------------------------------------------------------------
    bool preloadEffect(const std::string& path);
    // pitch: playback rate, 0.25 to 4 (1 is the file as it is); pan: -1 (left) to 1 (right);
    // gain: 0 to 1, times the effects volume. A file that does not load still gets an id,
    // already Stopped.
    EffectId playEffect(const std::string& path, bool loop = false, float pitch = 1, float pan = 0,
                        float gain = 1);
    void stopEffect(EffectId id);
    void pauseEffect(EffectId id);
    void resumeEffect(EffectId id);
    // Stopped for ids that ended or were never returned.
    SoundState getEffectState(EffectId id);
    void stopAllEffects();
    void pauseAllEffects();
    void resumeAllEffects();
    // Stops the effects playing the file and frees its data.
    void unloadEffect(const std::string& path);
    // 0 to 1, clamped; applies to the effects already playing too.
    void setEffectsVolume(float volume);
    float getEffectsVolume() const { return effectsVolume_; }

private:
    struct Effect {
        int channel = -1;
        std::string path;
        float gain = 1;
        SoundState state = SoundState::Playing;
    };

    explicit SoundPlayer(AudioOutput requested);
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    bool openOutput(AudioOutput requested);
    Mix_Chunk* loadChunk(const std::string& path);
    Mix_Chunk* chunkAtPitch(const std::string& path, float pitch);
    Mix_Music* loadMusic(const std::string& path);
    int startOnChannel(Mix_Chunk* chunk, bool loop);
    void applyEffectVolume(const Effect& effect) const;
    // Forgets effects whose channel has gone quiet.
    void sweepEffects();
    void freeAll();

    AudioOutput output_ = AudioOutput::None;
    bool mixing_ = false;

    float musicVolume_ = 1;
    SoundState musicState_ = SoundState::Stopped;
    std::string musicPath_;
    std::unordered_map<std::string, Mix_Music*> musics_;

    float effectsVolume_ = 1;
    EffectId nextId_ = 1;
    std::map<EffectId, Effect> effects_;
    std::vector<EffectId> channelOwners_;
    std::unordered_map<std::string, Mix_Chunk*> chunks_;
    // Resampled copies, by file and pitch in thousandths.
    std::map<std::pair<std::string, int>, Mix_Chunk*> pitched_;
};

}  // namespace engine
