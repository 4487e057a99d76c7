#pragma once

#include <string>

namespace engine {

// What the director asks of the platform that hosts it (a window and its frame loop, or a test
// driver). The platform calls Director::runFrame while the director is animating, at the
// director's frame interval, and feeds it the frame size, touches and keys.
class Platform {
public:
    virtual ~Platform() = default;

    // The frame loop was started or stopped (Director::startAnimation / stopAnimation).
    virtual void onAnimationStateChanged(bool animating) { (void)animating; }
    virtual void onAnimationIntervalChanged(double seconds) { (void)seconds; }
    // The device's language as an ISO 639 code ("zh", "en"); empty when unknown.
    virtual std::string getLanguageCode() const { return {}; }
};

}  // namespace engine
