#pragma once

#include <string>

#include "engine/core/RefPtr.h"
#include "engine/drawing/SpriteFrame.h"
#include "engine/nodes/Node.h"

namespace engine {

// A frame drawn in nine parts so it can take any size: the corners keep their size, the edges
// stretch along one axis, the centre along both. The cap insets are the centre rectangle
// (x, y from the frame's top-left, width, height) in points of the frame; an empty one takes
// the middle third. The preferred size is the content size.
class Scale9Sprite : public Node {
public:
    // Null when the sprite-frame cache has no such frame.
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name,
                                                   const Rect& capInsets = Rect());
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect());
    // From an image file; null when missing.
    static Scale9Sprite* create(const std::string& filename, const Rect& capInsets = Rect());

    bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);

    void setSpriteFrame(SpriteFrame* frame);
    SpriteFrame* getSpriteFrame() const { return frame_.get(); }

    void setCapInsets(const Rect& insets) { capInsets_ = insets; }
    const Rect& getCapInsets() const { return capInsets_; }
    void setPreferredSize(const Size& size) { setContentSize(size); }
    const Size& getPreferredSize() const { return getContentSize(); }
    // The frame's own size in points.
    Size getOriginalSize() const;

    // Off: the whole picture is stretched over the content size.
    void setScale9Enabled(bool enabled) { scale9Enabled_ = enabled; }
    bool isScale9Enabled() const { return scale9Enabled_; }
    void setFlippedX(bool flipped) { flippedX_ = flipped; }
    bool isFlippedX() const { return flippedX_; }

    void draw(Renderer& renderer, const AffineTransform& transform) override;

private:
    RefPtr<SpriteFrame> frame_;
    Rect capInsets_;
    bool scale9Enabled_ = true;
    bool flippedX_ = false;
};

}  // namespace engine
