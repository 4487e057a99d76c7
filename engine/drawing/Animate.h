#pragma once

#include "engine/actions/Action.h"
#include "engine/core/RefPtr.h"
#include "engine/drawing/Animation.h"

namespace engine {

class Sprite;

// Plays an animation on a sprite: over the animation's duration times its loops, each frame
// shows for its share of the time. On another kind of node it only waits out its time.
class Animate : public ActionInterval {
public:
    // Null without an animation.
    static Animate* create(Animation* animation);

    Animation* getAnimation() const { return animation_.get(); }

    void startWithTarget(Node* target) override;
    void update(float progress) override;
    void stop() override;
    Animate* clone() const override;

private:
    explicit Animate(Animation* animation);

    RefPtr<Animation> animation_;
    RefPtr<SpriteFrame> originalFrame_;
    Sprite* sprite_ = nullptr;
    int shown_ = -1;
};

}  // namespace engine
