#pragma once

#include <cstdint>
#include <deque>
#include <unordered_map>

namespace vantorelle {

// The game's only way to play sound. Names are short names without extension ("click" plays
// click.mp3, found through the search paths). The user's switches act as volumes: disabled
// music keeps playing at volume 0 and disabled effects still start, nearly inaudible, so
// switching back on is heard at once. At most 16 tracked effects are kept; starting one more
// stops the oldest. Main thread only.
class AudioEngine {
public:
    static AudioEngine* getInstance();

    static void preloadBackgroundMusic(const char* name);
    static void playBackgroundMusic(const char* name, float volume);
    static void stopBackgroundMusic(bool release);
    static bool isBackgroundMusicPlaying();
    static void setBackgroundMusicEnable(bool enable);
    static void pauseBackgroundMusic();
    static void resumeBackgroundMusic();

    static void preloadEffect(const char* name);
    static std::uint32_t playEffect(const char* name, float gain, bool untracked);
    // Plays unless the same name (the same pointer: pass one string constant) was played this
    // way within the last 0.5 s of processor time; true when it played.
    static bool playEffectOneByOne(const char* name, float gain);
    static void stopEffect(std::uint32_t id);
    // Also forgets the throttle times; the tracked ids stay.
    static void stopAllEffects();
    static void unloadEffect(const char* name);
    static void setEffectsEnable(bool enable);
    static void pauseAllEffects();
    static void resumeAllEffects();

private:
    AudioEngine() = default;
    void applyMusicVolume() const;
    void applyEffectsVolume() const;

    float musicVolume_ = 1.0f;
    bool musicEnabled_ = true;
    float effectsVolume_ = 1.0f;
    bool effectsEnabled_ = true;
    // Keyed by the name's address, as documented for playEffectOneByOne.
    std::unordered_map<const char*, std::int64_t> lastPlays_;
    std::deque<std::uint32_t> recentEffects_;
};

}  // namespace vantorelle
