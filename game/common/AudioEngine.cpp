/*
 * Turns short names into paths of mp3 files and forwards every music and effect request to the
 * engine's SoundPlayer. The static methods share one instance, created on first use, which holds
 * the volumes, the switches, the ids of recent effects and the throttle times. A new music volume
 * or switch is stored first and then pushed to the player by an apply method, so the stored state
 * decides what is heard. playEffectOneByOne goes through playEffect, so its sounds are tracked
 * too.
 */
#include "game/common/AudioEngine.h"

#include <ctime>
#include <string>

#include "engine/audio/SoundPlayer.h"
#include "engine/storage/FileUtils.h"

namespace vantorelle {

namespace {

constexpr std::size_t kTrackedEffects = 16;
constexpr float kDisabledEffectsVolume = 0.001f;
// Compared with "less than": a gap of 500000 is still refused, 500001 plays.
constexpr std::int64_t kThrottleMicroseconds = 500001;

engine::SoundPlayer* player() {
    return engine::SoundPlayer::getInstance();
}

// A null name counts as empty, so ".mp3" is looked up instead of building a string from null.
std::string pathOf(const char* name) {
    return engine::FileUtils::getInstance()->fullPathForFilename(std::string(name ? name : "") +
                                                                 ".mp3");
}

// Processor time used by the process, in microseconds.
std::int64_t processorMicroseconds() {
    // This clock advances with the work of the process, not with real time, so it slows down while
    // the process idles. The division drops the rest below a microsecond: 2 s and 345678901 ns
    // give 2345678.
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

}  // namespace

AudioEngine* AudioEngine::getInstance() {
    static AudioEngine instance;
    return &instance;
}

// musicVolume_ is kept while music is off, so switching on restores the last requested volume.
void AudioEngine::applyMusicVolume() const {
    player()->setMusicVolume(musicEnabled_ ? musicVolume_ : 0.0f);
}

void AudioEngine::applyEffectsVolume() const {
    player()->setEffectsVolume(effectsEnabled_ ? effectsVolume_ : kDisabledEffectsVolume);
}

void AudioEngine::preloadBackgroundMusic(const char* name) {
    player()->preloadMusic(pathOf(name));
}

void AudioEngine::playBackgroundMusic(const char* name, float volume) {
    auto* self = getInstance();
    // Volume before start: the track begins at the right level, or at 0 when music is off, and
    // never at the previous track's volume.
    self->musicVolume_ = volume;
    self->applyMusicVolume();
    player()->playMusic(pathOf(name), true);
}

void AudioEngine::stopBackgroundMusic(bool release) {
    player()->stopMusic(release);
}

bool AudioEngine::isBackgroundMusicPlaying() {
    return player()->isMusicPlaying();
}

void AudioEngine::setBackgroundMusicEnable(bool enable) {
    auto* self = getInstance();
    self->musicEnabled_ = enable;
    self->applyMusicVolume();
}

void AudioEngine::pauseBackgroundMusic() {
    player()->pauseMusic();
}

void AudioEngine::resumeBackgroundMusic() {
    player()->resumeMusic();
}

void AudioEngine::preloadEffect(const char* name) {
    player()->preloadEffect(pathOf(name));
}

std::uint32_t AudioEngine::playEffect(const char* name, float gain, bool untracked) {
    auto& recent = getInstance()->recentEffects_;
    // Room is made before the new effect starts, and for an untracked one too; the front is the
    // oldest id because new ids go to the back.
    if (recent.size() >= kTrackedEffects) {
        player()->stopEffect(recent.front());
        recent.pop_front();
    }
    const std::uint32_t id = player()->playEffect(pathOf(name), false, 1.0f, 0.0f, gain);
    if (!untracked) {
        recent.push_back(id);
    }
    return id;
}

bool AudioEngine::playEffectOneByOne(const char* name, float gain) {
    auto& lastPlays = getInstance()->lastPlays_;
    // A name never played this way plays at once, however little processor time has passed
    // since the process started.
    const auto found = lastPlays.find(name);
    if (found != lastPlays.end() &&
        processorMicroseconds() - found->second < kThrottleMicroseconds) {
        return false;
    }
    playEffect(name, gain, false);
    // Stamped after the start, so processor time spent starting the effect does not count towards
    // the gap.
    lastPlays[name] = processorMicroseconds();
    return true;
}

void AudioEngine::stopEffect(std::uint32_t id) {
    player()->stopEffect(id);
}

void AudioEngine::stopAllEffects() {
    player()->stopAllEffects();
    // With the times gone, a name that was just throttled can play again at once.
    getInstance()->lastPlays_.clear();
}

void AudioEngine::unloadEffect(const char* name) {
    player()->unloadEffect(pathOf(name));
}

void AudioEngine::setEffectsEnable(bool enable) {
    auto* self = getInstance();
    self->effectsEnabled_ = enable;
    self->applyEffectsVolume();
}

void AudioEngine::pauseAllEffects() {
    player()->pauseAllEffects();
}

void AudioEngine::resumeAllEffects() {
    player()->resumeAllEffects();
}

}  // namespace vantorelle
