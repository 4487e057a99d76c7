#pragma once

#include <map>
#include <string>

#include "engine/core/RefPtr.h"
#include "engine/drawing/Animation.h"

namespace engine {

// Animations by name, kept until removed. Main thread.
class AnimationCache {
public:
    static AnimationCache& getInstance();

    // Replaces an animation of the same name; null is ignored.
    void addAnimation(Animation* animation, const std::string& name);
    // Null when none has that name.
    Animation* getAnimation(const std::string& name) const;
    void removeAnimation(const std::string& name);
    void removeAllAnimations() { animations_.clear(); }

private:
    AnimationCache() = default;

    std::map<std::string, RefPtr<Animation>> animations_;
};

}  // namespace engine
