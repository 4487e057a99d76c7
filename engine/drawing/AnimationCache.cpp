/*
 * A map shared by the whole process holds a reference to each named animation until it is replaced
 * or removed.
 */
#include "engine/drawing/AnimationCache.h"

namespace engine {

AnimationCache& AnimationCache::getInstance() {
    static AnimationCache cache;
    return cache;
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
    if (animation) {
        animations_[name] = animation;
    }
}

Animation* AnimationCache::getAnimation(const std::string& name) const {
    auto found = animations_.find(name);
    // The caller gets a plain pointer, so keeping it past a removal or replacement takes a
    // reference of its own.
    return found == animations_.end() ? nullptr : found->second.get();
}

void AnimationCache::removeAnimation(const std::string& name) {
    animations_.erase(name);
}

}  // namespace engine
