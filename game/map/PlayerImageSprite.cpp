/*
 * The factory hands out a sprite only after both the frame lookup and the initialisation succeed,
 * and the rotation override passes every turn on to the children.
 */
#include "game/map/PlayerImageSprite.h"

#include "engine/drawing/SpriteFrameCache.h"

namespace vantorelle {

PlayerImageSprite* PlayerImageSprite::createWithSpriteFrameName(const std::string& name) {
    engine::SpriteFrameCache& cache = engine::SpriteFrameCache::getInstance();
    if (!cache.hasSpriteFrame(name)) {
        return nullptr;
    }
    auto* sprite = new PlayerImageSprite();
    if (!sprite->initWithSpriteFrame(cache.getSpriteFrameByName(name))) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

PlayerImageSprite::~PlayerImageSprite() = default;

void PlayerImageSprite::setRotation(float degrees) {
    Sprite::setRotation(degrees);
    // A child added later keeps its own angle until the next call.
    for (engine::Node* child : getChildren()) {
        child->setRotation(-degrees);
    }
}

}  // namespace vantorelle
