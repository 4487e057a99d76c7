/*
 * Reads and writes the player's switches in the key-value store and formats numbers and times for
 * display. The setters share writeSwitch, which stores and flushes in one step, while each getter
 * supplies its own default for a key not yet written. The formatters use only their arguments and
 * keep no state.
 */
#include <cstdio>

#include "engine/storage/KeyValueStore.h"
#include "game/common/AudioEngine.h"
#include "game/common/CommonUtils.h"

namespace vantorelle {

namespace {

// These names are the keys of saved settings: renaming one makes the stored choice read as absent,
// and the default returns.
constexpr const char* kSoundKey = "Sound";
constexpr const char* kMusicKey = "Music";
constexpr const char* kFinishedCluesKey = "FinishedClues";
constexpr const char* kMarkShapesKey = "MarkShapes";

void writeSwitch(const char* key, bool value) {
    auto* store = engine::KeyValueStore::getInstance();
    store->setBoolForKey(key, value);
    // Flushed on each change, so a choice does not wait for some later write.
    store->flush();
}

// Two digits at least, more when the value needs them.
std::string twoDigits(long value) {
    // Enough for any 64-bit long, which takes at most 20 characters with its sign.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02ld", value);
    return buffer;
}

}  // namespace

std::string CommonUtils::getSystemFont(bool) {
    return "HelveticaNeue-Light";
}

bool CommonUtils::getSoundAvailable() {
    return engine::KeyValueStore::getInstance()->getBoolForKey(kSoundKey, true);
}

void CommonUtils::setSoundAvailable(bool available) {
    writeSwitch(kSoundKey, available);
}

bool CommonUtils::getFinishedCluesDimmed() {
    return engine::KeyValueStore::getInstance()->getBoolForKey(kFinishedCluesKey, false);
}

void CommonUtils::setFinishedCluesDimmed(bool dimmed) {
    writeSwitch(kFinishedCluesKey, dimmed);
}

bool CommonUtils::getMarksByShape() {
    return engine::KeyValueStore::getInstance()->getBoolForKey(kMarkShapesKey, false);
}

void CommonUtils::setMarksByShape(bool shapes) {
    writeSwitch(kMarkShapesKey, shapes);
}

bool CommonUtils::getMusicAvailable() {
    return engine::KeyValueStore::getInstance()->getBoolForKey(kMusicKey, true);
}

void CommonUtils::setMusicAvailable(bool available) {
    writeSwitch(kMusicKey, available);
}

void CommonUtils::playClickSound() {
    // Tracked, so each click takes one of the audio service's tracked places and can push out the
    // oldest effect.
    AudioEngine::playEffect("click", 1.0f, false);
}

std::string CommonUtils::formatNumber(unsigned long long n) {
    struct Step {
        unsigned long long limit;
        unsigned long long divisor;
        const char* suffix;
    };
    // The limits must ascend, because the first one above n decides. The division truncates:
    // 1999999 gives "1m" and 2500000000 gives "2b". The first step's divisor of 1 leaves smaller
    // numbers whole.
    static constexpr Step kSteps[] = {
        {1000000ULL, 1ULL, ""},
        {1000000000ULL, 1000000ULL, "m"},
        {1000000000000ULL, 1000000000ULL, "b"},
        {1000000000000000ULL, 1000000000000ULL, "t"},
    };
    for (const auto& step : kSteps) {
        if (n < step.limit) {
            return std::to_string(n / step.divisor) + step.suffix;
        }
    }
    return "...";
}

std::string CommonUtils::formatTime(long seconds, bool noHours) {
    // Clamped first, since the remainder of a negative number would be negative and print minus
    // signs.
    const long total = seconds < 0 ? 0 : seconds;
    std::string text;
    if (!noHours) {
        text += twoDigits(total / 3600) + ":";
    }
    // 3725 seconds leave 125 here, so the result is "01:02:05", or "02:05" without hours.
    const long rest = total % 3600;
    text += twoDigits(rest / 60) + ":" + twoDigits(rest % 60);
    return text;
}

}  // namespace vantorelle
