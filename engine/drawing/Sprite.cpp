/*
 * Draws one sprite frame as a single quad. The factories taking a file, texture or name reduce
 * their source to a frame and pass it to createWithSpriteFrame, whose null check turns a failed
 * frame lookup into a null sprite. draw places the trimmed picture inside the frame's untrimmed
 * size, then scales both to the content size.
 */
#include "engine/drawing/Sprite.h"

#include "engine/core/Create.h"
#include "engine/drawing/QuadBuilderInternal.h"
#include "engine/drawing/SpriteFrameCache.h"
#include "engine/nodes/Renderer.h"
#include "engine/render/TextureCache.h"

namespace engine {

Sprite* Sprite::create() {
    // This sprite starts without a frame, so draw returns early until setSpriteFrame gives it one.
    auto* sprite = createAutoreleased<Sprite>();
    if (sprite) {
        sprite->setAnchorPoint(Vec2(0.5f, 0.5f));
    }
    return sprite;
}

Sprite* Sprite::create(const std::string& filename) {
    return createWithTexture(TextureCache::getInstance().addImage(filename));
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    return createWithSpriteFrame(SpriteFrameCache::getInstance().getSpriteFrameByName(name));
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        return nullptr;
    }
    auto* sprite = new Sprite();
    if (!sprite->initWithSpriteFrame(frame)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    return createWithSpriteFrame(SpriteFrame::create(texture));
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!Node::init() || !frame) {
        return false;
    }
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setSpriteFrame(frame);
    return true;
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        return;
    }
    frame_ = frame;
    // The content size goes back to the new frame's own, so a size set by hand has to be set again
    // after a change of frame.
    setContentSize(frame->getOriginalSize());
}

bool Sprite::setSpriteFrame(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(name);
    if (!frame) {
        return false;
    }
    setSpriteFrame(frame);
    return true;
}

void Sprite::draw(Renderer& renderer, const AffineTransform& transform) {
    if (!frame_) {
        return;
    }
    // The trimmed picture sits at the centre of the untrimmed one, moved by the offset; a
    // flip mirrors that place too. Scaled so a content size set by hand stretches it.
    const Size original = frame_->getOriginalSize();
    const Size trimmed = frame_->getRectSize();
    const Size& content = getContentSize();
    if (original.isEmpty()) {
        return;
    }
    const float sx = content.width / original.width;
    const float sy = content.height / original.height;
    Vec2 offset = frame_->getOffset();
    if (flippedX_) {
        offset.x = -offset.x;
    }
    if (flippedY_) {
        offset.y = -offset.y;
    }
    // An original of 100 x 80, a trimmed size of 60 x 40 and an offset of (5, 0) give x = 20 + 5 =
    // 25 and y = 20; flipped on x, it is 20 - 5 = 15. At a content width of 200, sx is 2, so the
    // unflipped picture starts at 50 and is 120 wide.
    const float x = (original.width - trimmed.width) / 2 + offset.x;
    const float y = (original.height - trimmed.height) / 2 + offset.y;
    const Rect target(x * sx, y * sy, trimmed.width * sx, trimmed.height * sy);
    const Rect source(Vec2(), frame_->getRectInPixels().size);
    const Quad quad = detail::frameQuad(
        *frame_, source, transform, target,
        detail::displayedTint(getDisplayedColor(), getDisplayedOpacity()), flippedX_, flippedY_);
    renderer.drawQuads(*frame_->getTexture(), &quad, 1, blend_);
}

}  // namespace engine
