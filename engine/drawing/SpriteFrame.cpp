/*
 * Builds frames from texture regions and converts their stored pixel values to points on request.
 * The content scale factor is read at each getter call, so existing frames follow a later change
 * of it.
 */
#include "engine/drawing/SpriteFrame.h"

#include "engine/director/Director.h"

namespace engine {

namespace {

// A factor of zero or less counts as 1, avoiding a division by zero. At factor 2, 100 pixels
// become 50 points.
float pointsPerPixel() {
    const float factor = Director::getInstance().getContentScaleFactor();
    return factor > 0 ? 1 / factor : 1;
}

}  // namespace

SpriteFrame* SpriteFrame::create(Texture* texture, const Rect& rectInPixels, bool rotated,
                                 const Vec2& offsetInPixels, const Size& originalSizeInPixels) {
    if (!texture) {
        return nullptr;
    }
    auto* frame = new SpriteFrame();
    frame->texture_ = texture;
    frame->rect_ = rectInPixels;
    frame->rotated_ = rotated;
    frame->offset_ = offsetInPixels;
    // An empty original size means untrimmed, so the region's own size stands in.
    frame->originalSize_ =
        originalSizeInPixels.isEmpty() ? rectInPixels.size : originalSizeInPixels;
    frame->autorelease();
    return frame;
}

SpriteFrame* SpriteFrame::create(Texture* texture) {
    if (!texture) {
        return nullptr;
    }
    const Size size(float(texture->getPixelsWide()), float(texture->getPixelsHigh()));
    return create(texture, Rect(Vec2(), size), false, Vec2(), size);
}

Size SpriteFrame::getRectSize() const {
    return rect_.size * pointsPerPixel();
}

Size SpriteFrame::getOriginalSize() const {
    return originalSize_ * pointsPerPixel();
}

Vec2 SpriteFrame::getOffset() const {
    return offset_ * pointsPerPixel();
}

}  // namespace engine
