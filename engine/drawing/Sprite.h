#pragma once

#include <string>

#include "engine/core/RefPtr.h"
#include "engine/drawing/SpriteFrame.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Renderer.h"

namespace engine {

// A node that draws one frame (or a whole image). Its content size is the frame's untrimmed
// size in points; a trimmed frame is drawn where the trim left it. Tinted by the displayed
// colour and opacity.
class Sprite : public Node {
public:
    // An empty sprite (no picture, size zero).
    static Sprite* create();
    // From an image file found through the search paths; null when missing.
    static Sprite* create(const std::string& filename);
    // From a frame of the sprite-frame cache; null when the cache has no such frame.
    static Sprite* createWithSpriteFrameName(const std::string& name);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithTexture(Texture* texture);

    bool initWithSpriteFrame(SpriteFrame* frame);

    // Shows another frame; the content size becomes its size. Null is ignored.
    virtual void setSpriteFrame(SpriteFrame* frame);
    // False, keeping the current frame, when the cache has no such frame.
    bool setSpriteFrame(const std::string& name);
    SpriteFrame* getSpriteFrame() const { return frame_.get(); }
    Texture* getTexture() const { return frame_ ? frame_->getTexture() : nullptr; }

    // Mirrors the picture inside the content rectangle.
    void setFlippedX(bool flipped) { flippedX_ = flipped; }
    bool isFlippedX() const { return flippedX_; }
    void setFlippedY(bool flipped) { flippedY_ = flipped; }
    bool isFlippedY() const { return flippedY_; }

    void setBlendMode(BlendMode mode) { blend_ = mode; }
    BlendMode getBlendMode() const { return blend_; }

    void draw(Renderer& renderer, const AffineTransform& transform) override;

private:
    RefPtr<SpriteFrame> frame_;
    bool flippedX_ = false;
    bool flippedY_ = false;
    BlendMode blend_ = BlendMode::Alpha;
};

}  // namespace engine
