/*
 * Fetches play scene pictures by frame name from the loaded sheets. Each function settles for
 * itself what a missing name yields, so a caller needs a null test only after nineSlice.
 */
#include "game/play/PlayArt.h"

#include "engine/drawing/Scale9Sprite.h"
#include "engine/drawing/Sprite.h"
#include "engine/drawing/SpriteFrameCache.h"

namespace vantorelle::play {

engine::Sprite* frameSprite(const std::string& name) {
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(name);
    return sprite ? sprite : engine::Sprite::create();
}

engine::Scale9Sprite* nineSlice(const std::string& name, const engine::Rect& capInsets,
                                bool scale9) {
    engine::Scale9Sprite* sprite = engine::Scale9Sprite::createWithSpriteFrameName(name, capInsets);
    // The null of a missing frame is passed on, so the flag is set only on a real sprite.
    if (sprite) {
        sprite->setScale9Enabled(scale9);
    }
    return sprite;
}

engine::Size frameSize(const std::string& name) {
    const engine::SpriteFrame* frame =
        engine::SpriteFrameCache::getInstance().getSpriteFrameByName(name);
    return frame ? frame->getOriginalSize() : engine::Size();
}

}  // namespace vantorelle::play
