/*
 * Draws a frame as up to nine quads cut along the cap insets, or as one stretched quad when
 * scale9Enabled_ is off. The factories end in initWithSpriteFrame, which refuses a null frame, so
 * a failed frame lookup comes out as a null sprite. draw cuts the frame into three source spans
 * per axis, fits them to the content size, then walks the grid from the top-left and sends the
 * quads in one call.
 */
#include "engine/drawing/Scale9Sprite.h"

#include <algorithm>
#include <array>

#include "engine/drawing/QuadBuilderInternal.h"
#include "engine/drawing/SpriteFrameCache.h"
#include "engine/nodes/Renderer.h"
#include "engine/render/TextureCache.h"

namespace engine {

namespace {

// Splits `length` into three spans for source spans `a`, `b`, `c`: the caps keep their
// length, shrinking together when they do not fit.
std::array<float, 3> spans(float a, float b, float c, float length) {
    (void)b;
    // The middle takes what the ends leave: ends of 10 and 20 over a length of 100 give 10, 70,
    // 20. Over 15 they shrink by 15 / 30 to 5, 0, 10.
    const float caps = a + c;
    if (caps <= 0) {
        return {0, length, 0};
    }
    if (length < caps) {
        const float k = length / caps;
        return {a * k, 0, c * k};
    }
    return {a, length - caps, c};
}

}  // namespace

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name,
                                                      const Rect& capInsets) {
    return createWithSpriteFrame(SpriteFrameCache::getInstance().getSpriteFrameByName(name),
                                 capInsets);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    auto* sprite = new Scale9Sprite();
    if (!sprite->initWithSpriteFrame(frame, capInsets)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

Scale9Sprite* Scale9Sprite::create(const std::string& filename, const Rect& capInsets) {
    return createWithSpriteFrame(
        SpriteFrame::create(TextureCache::getInstance().addImage(filename)), capInsets);
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!Node::init() || !frame) {
        return false;
    }
    setAnchorPoint(Vec2(0.5f, 0.5f));
    capInsets_ = capInsets;
    setSpriteFrame(frame);
    return true;
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        return;
    }
    frame_ = frame;
    // This replaces any size set before, so setPreferredSize has to come after a change of frame.
    // The cap insets stay as they were.
    setContentSize(frame->getOriginalSize());
}

Size Scale9Sprite::getOriginalSize() const {
    return frame_ ? frame_->getOriginalSize() : Size();
}

void Scale9Sprite::draw(Renderer& renderer, const AffineTransform& transform) {
    if (!frame_) {
        return;
    }
    const Size& size = getContentSize();
    const Color4B tint = detail::displayedTint(getDisplayedColor(), getDisplayedOpacity());
    const Size pixels = frame_->getRectInPixels().size;
    const Size points = frame_->getRectSize();
    if (size.isEmpty() || points.isEmpty()) {
        return;
    }
    if (!scale9Enabled_) {
        const Quad quad = detail::frameQuad(*frame_, Rect(Vec2(), pixels), transform,
                                            Rect(Vec2(), size), tint, flippedX_);
        renderer.drawQuads(*frame_->getTexture(), &quad, 1, BlendMode::Alpha);
        return;
    }
    // Centre rectangle in points, from the top-left; clamped into the frame.
    Rect centre = capInsets_;
    // The default thirds apply only to insets with no size at the origin. Insets with no size but
    // another origin are kept, and cut the frame at that point.
    if (centre.size.width <= 0 && centre.size.height <= 0 && centre.origin == Vec2()) {
        centre = Rect(points.width / 3, points.height / 3, points.width / 3, points.height / 3);
    }
    // The origin is clamped first and the size then to what remains, so the last span cannot go
    // negative. On a frame 30 wide, x 10 and width 50 give cw = 20 and a right span of 0.
    const float cx = std::clamp(centre.getMinX(), 0.f, points.width);
    const float cy = std::clamp(centre.getMinY(), 0.f, points.height);
    const float cw = std::clamp(centre.size.width, 0.f, points.width - cx);
    const float ch = std::clamp(centre.size.height, 0.f, points.height - cy);

    // Source spans in points: left, centre, right; top, middle, bottom.
    const std::array<float, 3> srcX = {cx, cw, points.width - cx - cw};
    const std::array<float, 3> srcY = {cy, ch, points.height - cy - ch};
    const std::array<float, 3> dstX = spans(srcX[0], srcX[1], srcX[2], size.width);
    const std::array<float, 3> dstY = spans(srcY[0], srcY[1], srcY[2], size.height);
    // The spans are in points but frameQuad reads pixels: 60 pixels for 30 points gives 2.
    const float toPixels = pixels.width / points.width;

    std::array<Quad, 9> quads;
    std::size_t count = 0;
    // Source y runs down and target y runs up, so srcTop grows from 0 while dstTop falls from the
    // full height.
    float srcTop = 0, dstTop = size.height;
    for (std::size_t row = 0; row < 3; ++row) {
        float srcLeft = 0, dstLeft = 0;
        for (std::size_t col = 0; col < 3; ++col) {
            // A zero-width centre source stretches the column or row it sits on.
            if (dstX[col] > 0 && dstY[row] > 0) {
                const Rect source(srcLeft * toPixels, srcTop * toPixels, srcX[col] * toPixels,
                                  srcY[row] * toPixels);
                float left = dstLeft;
                // Mirroring takes two steps: the column moves to the other side here, and
                // frameQuad turns over the picture inside it. In a width of 100, a left cap of 10
                // moves from 0 to 100 - 0 - 10 = 90.
                if (flippedX_) {
                    left = size.width - dstLeft - dstX[col];
                }
                const Rect target(left, dstTop - dstY[row], dstX[col], dstY[row]);
                quads[count++] =
                    detail::frameQuad(*frame_, source, transform, target, tint, flippedX_);
            }
            srcLeft += srcX[col];
            dstLeft += dstX[col];
        }
        srcTop += srcY[row];
        dstTop -= dstY[row];
    }
    renderer.drawQuads(*frame_->getTexture(), quads.data(), count, BlendMode::Alpha);
}

}  // namespace engine
