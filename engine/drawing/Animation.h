#pragma once

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"
#include "engine/drawing/SpriteFrame.h"

namespace engine {

// A frame of an animation and how many delay units it stays.
struct AnimationFrame {
    RefPtr<SpriteFrame> frame;
    float delayUnits = 1;
};

// Frames shown one after another, each for its delay units times the delay per unit, played
// `loops` times. Played on a sprite by the Animate action.
class Animation : public Ref {
public:
    static Animation* create();
    // Null frames are left out.
    static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames,
                                             float delayPerUnit, unsigned loops = 1);

    void addSpriteFrame(SpriteFrame* frame, float delayUnits = 1);
    // From the sprite-frame cache; false when it has no such frame.
    bool addSpriteFrameWithName(const std::string& name, float delayUnits = 1);

    const std::vector<AnimationFrame>& getFrames() const { return frames_; }
    void setDelayPerUnit(float seconds) { delayPerUnit_ = seconds; }
    float getDelayPerUnit() const { return delayPerUnit_; }
    void setLoops(unsigned loops) { loops_ = loops; }
    unsigned getLoops() const { return loops_; }
    // Put the sprite's frame back when the animation ends or is stopped.
    void setRestoreOriginalFrame(bool restore) { restoreOriginalFrame_ = restore; }
    bool getRestoreOriginalFrame() const { return restoreOriginalFrame_; }

    float getTotalDelayUnits() const;
    // One loop, in seconds.
    float getDuration() const { return getTotalDelayUnits() * delayPerUnit_; }

private:
    Animation() = default;

    std::vector<AnimationFrame> frames_;
    float delayPerUnit_ = 0;
    unsigned loops_ = 1;
    bool restoreOriginalFrame_ = false;
};

}  // namespace engine
