// Frame-sequence animations, built once per set of arguments and kept in the animation cache.

#include <cstdio>
#include <string>

#include "engine/drawing/Animate.h"
#include "engine/drawing/Animation.h"
#include "engine/drawing/AnimationCache.h"
#include "game/common/CommonUtils.h"

namespace vantorelle {
namespace {

// The first snprintf only measures, the second writes, so a prefix of any length fits. The format
// must take a string and then an int. The extra byte in the second call is the string's own
// terminator.
std::string formatted(const char* format, const char* prefix, int number) {
    const int length = std::snprintf(nullptr, 0, format, prefix, number);
    std::string text(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    std::snprintf(text.data(), text.size() + 1, format, prefix, number);
    return text;
}

// The delay is printed with six decimals: "walk", 4, 0.1 and true give "walk_4_0.100000_1". Delays
// that print alike share one cache entry.
std::string animationKey(const char* prefix, int count, float delay, bool pingPong) {
    const char* format = "%s_%d_%f_%d";
    const double seconds = delay;
    const int flag = pingPong ? 1 : 0;
    const int length = std::snprintf(nullptr, 0, format, prefix, count, seconds, flag);
    std::string key(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    std::snprintf(key.data(), key.size() + 1, format, prefix, count, seconds, flag);
    return key;
}

}  // namespace

engine::Animate* CommonUtils::createFSAnimate(const char* prefix, int count, float delay,
                                              bool pingPong, std::string* key) {
    const char* name = prefix ? prefix : "";
    // Built before the lookup and handed out at once, so the caller has the key even when the
    // result is null.
    const std::string cacheKey = animationKey(name, count, delay, pingPong);
    if (key) {
        *key = cacheKey;
    }
    engine::AnimationCache& cache = engine::AnimationCache::getInstance();
    if (engine::Animation* cached = cache.getAnimation(cacheKey)) {
        return engine::Animate::create(cached);
    }
    engine::Animation* animation = engine::Animation::create();
    for (int i = 1; i <= count; ++i) {
        animation->addSpriteFrameWithName(formatted("%s_%d.png", name, i));
    }
    if (pingPong && count >= 3) {
        // Both end frames are skipped so that neither shows twice in a row when looping: count 4
        // gives 1, 2, 3, 4, 3, 2.
        for (int i = count - 1; i >= 2; --i) {
            animation->addSpriteFrameWithName(formatted("%s_%d.png", name, i));
        }
    }
    // Also the way out for a count of 0 or less. Returning before addAnimation lets a later call
    // try again once the frames are loaded.
    if (animation->getFrames().empty()) {
        return nullptr;
    }
    animation->setDelayPerUnit(delay);
    // Cached as built: frames missing now stay missing for these arguments until removeFSAnimate,
    // so load the sheets first.
    cache.addAnimation(animation, cacheKey);
    return engine::Animate::create(animation);
}

// Takes the key createFSAnimate wrote; the next call with the same arguments builds the animation
// anew.
void CommonUtils::removeFSAnimate(std::string key) {
    engine::AnimationCache::getInstance().removeAnimation(key);
}

}  // namespace vantorelle
