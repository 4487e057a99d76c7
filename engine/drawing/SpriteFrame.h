#pragma once

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"
#include "engine/render/Texture.h"

namespace engine {

// A picture inside a texture, as a sprite sheet describes it. Pixel values are as stored;
// the point getters divide by the content scale factor, so a frame of the 2x sheet at factor
// 2 has the same point size as the 1x frame at factor 1.
class SpriteFrame : public Ref {
public:
    // `rectInPixels` is the region in the texture with the picture's own (unrotated) size; a
    // rotated frame is stored turned a quarter clockwise. `offsetInPixels` moves the trimmed
    // picture from the centre of the untrimmed one (y up). Null without a texture.
    static SpriteFrame* create(Texture* texture, const Rect& rectInPixels, bool rotated,
                               const Vec2& offsetInPixels, const Size& originalSizeInPixels);
    // The whole texture, untrimmed.
    static SpriteFrame* create(Texture* texture);

    Texture* getTexture() const { return texture_.get(); }
    const Rect& getRectInPixels() const { return rect_; }
    bool isRotated() const { return rotated_; }
    const Vec2& getOffsetInPixels() const { return offset_; }
    const Size& getOriginalSizeInPixels() const { return originalSize_; }

    // The trimmed picture's size and the untrimmed size, in points.
    Size getRectSize() const;
    Size getOriginalSize() const;
    Vec2 getOffset() const;

private:
    SpriteFrame() = default;

    RefPtr<Texture> texture_;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size originalSize_;
};

}  // namespace engine
