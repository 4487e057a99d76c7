/*
 * Builds an avatar as a small node tree: a frame sprite from a loaded sheet with the player's
 * picture inside it, clipped by a mask. Both public builders get the inner part from
 * makeClippedPicture, which fetches the texture, scales it and registers the reload listeners. The
 * texture cache is the state the avatars share. A missing frame, mask or picture ends the build
 * with null. A later picture event changes the picture sprite alone and leaves the tree around it
 * as built.
 */
#include "game/map/PlayerAvatars.h"

#include "engine/director/Director.h"
#include "engine/drawing/ClippingNode.h"
#include "engine/drawing/Label.h"
#include "engine/drawing/Sprite.h"
#include "engine/drawing/SpriteFrame.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "game/common/CommonUtils.h"
#include "game/map/PlayerImageSprite.h"
#include "game/online/Player.h"

namespace vantorelle {

namespace {

constexpr float kStencilAlphaThreshold = 0.1f;
constexpr float kMapPictureWidth = 55;
constexpr float kSquarePictureWidth = 90;
// Minus half of kMapPictureWidth (55 / 2 = 27.5): the plate is centred on the lower edge of a
// square picture.
constexpr float kNamePlateY = -27.5f;
constexpr float kNameFontSize = 11;
constexpr float kNameInset = 5;

// The accounts' picture as a texture shared by every avatar that shows the same picture file;
// `newer` makes it again from the service's pixels. Null when the service has no pixels for it.
engine::Texture* pictureTexture(const std::string& gameCenterId, const std::string& facebookId,
                                bool newer = false) {
    engine::TextureCache& cache = engine::TextureCache::getInstance();
    // Keyed by the picture file rather than by the ids, so different id pairs that lead to one
    // file share one texture.
    const std::string key = "avatar:" + Player::getImageFile(gameCenterId, facebookId);
    if (!newer) {
        if (engine::Texture* kept = cache.getPicture(key)) {
            return kept;
        }
    }
    return cache.addPicture(key, Player::getImage(gameCenterId, facebookId));
}

// Scaled to `width` points wide.
void fitPicture(engine::Sprite* picture, float width) {
    const float own = picture->getContentSize().width;
    // A picture without width keeps its scale, as there is nothing to divide by. Otherwise one
    // factor serves both axes: a 110 wide picture fitted to 55 gets 0.5, and its height is halved
    // too.
    if (own > 0) {
        picture->setScale(width / own);
    }
}

// Reloads the picture when an event named after one of the account ids announces a newer one.
void listenForPicture(engine::Sprite* picture, const std::string& gameCenterId,
                      const std::string& facebookId, float width) {
    engine::EventDispatcher& dispatcher = engine::Director::getInstance().getEventDispatcher();
    // With both ids set the picture gets two listeners, and either event reloads it. An empty id
    // names no event and is skipped.
    for (const std::string& eventName : {gameCenterId, facebookId}) {
        if (eventName.empty()) {
            continue;
        }
        auto* listener = engine::EventListenerCustom::create(
            eventName, [picture, gameCenterId, facebookId, width](engine::EventCustom*) {
                // When the service has no pixels the old picture stays in place.
                if (engine::Texture* texture = pictureTexture(gameCenterId, facebookId, true)) {
                    picture->setSpriteFrame(engine::SpriteFrame::create(texture));
                }
                // The new picture may have another size, so the old scale can't be kept: going
                // from 110 to 220 wide, a 55 point avatar needs 0.25 instead of 0.5.
                fitPicture(picture, width);
            });
        dispatcher.addEventListenerWithSceneGraphPriority(listener, picture);
    }
}

// The picture clipped by the mask frame; null when a picture is missing.
engine::ClippingNode* makeClippedPicture(const char* mask, const std::string& gameCenterId,
                                         const std::string& facebookId, float width) {
    engine::Sprite* stencil = engine::Sprite::createWithSpriteFrameName(mask);
    engine::Texture* texture = pictureTexture(gameCenterId, facebookId);
    engine::Sprite* picture = texture ? engine::Sprite::createWithTexture(texture) : nullptr;
    if (!stencil || !picture) {
        return nullptr;
    }
    fitPicture(picture, width);
    engine::ClippingNode* clip = engine::ClippingNode::create(stencil);
    clip->setAlphaThreshold(kStencilAlphaThreshold);
    clip->addChild(picture);
    listenForPicture(picture, gameCenterId, facebookId, width);
    return clip;
}

}  // namespace

PlayerImageSprite* PlayerAvatars::getPlayerImageSprite(const std::string& gameCenterId,
                                                       const std::string& facebookId,
                                                       const std::string& name) {
    PlayerImageSprite* frame = PlayerImageSprite::createWithSpriteFrameName("photo-player-bg.png");
    if (!frame) {
        return nullptr;
    }
    const engine::Size size = frame->getContentSize();
    engine::ClippingNode* clip =
        makeClippedPicture("photo-player-mask.png", gameCenterId, facebookId, kMapPictureWidth);
    if (!clip) {
        return nullptr;
    }
    // The holder is the frame's one direct child, so PlayerImageSprite::setRotation turns picture
    // and name plate back together, around the picture's centre. Added to the frame separately,
    // each would turn around its own centre.
    engine::Node* holder = engine::Node::create();
    holder->addChild(clip);

    if (!name.empty()) {
        // A missing plate image costs only the name; the avatar is still returned.
        if (engine::Sprite* plate =
                engine::Sprite::createWithSpriteFrameName("photo-name-bg.png")) {
            plate->setPosition(engine::Vec2(0, kNamePlateY));
            const engine::Size plateSize = plate->getContentSize();
            engine::Label* label = engine::Label::createWithSystemFont(
                name, CommonUtils::getSystemFont(false), kNameFontSize,
                engine::Size(plateSize.width - kNameInset, plateSize.height),
                engine::TextAlignment::Center, engine::VerticalTextAlignment::Center);
            if (label) {
                label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
                label->setPosition(engine::Vec2(plateSize.width * 0.5f, plateSize.height * 0.5f));
                plate->addChild(label);
            }
            holder->addChild(plate);
        }
    }

    // Centres the picture in the square at the top of the frame. For a 60 by 80 frame that is (30,
    // 80 - 30) = (30, 50), which leaves 20 points below the square.
    holder->setPosition(engine::Vec2(size.width * 0.5f, size.height - size.width * 0.5f));
    frame->addChild(holder);
    // The anchor lies half a frame height below the frame's bottom edge, so an 80 high frame
    // starts 40 points above its position and swings around that point when turned.
    frame->setAnchorPoint(engine::Vec2(0.5f, -0.5f));
    return frame;
}

// Unlike the map avatar this is a plain sprite with the clip centred directly in it: without a
// holder or a rotation override, the picture turns along with the frame.
engine::Sprite* PlayerAvatars::getPlayerSQImageSprite(const std::string& gameCenterId,
                                                      const std::string& facebookId) {
    engine::Sprite* frame = engine::Sprite::createWithSpriteFrameName("reward-player-bg.png");
    if (!frame) {
        return nullptr;
    }
    const engine::Size size = frame->getContentSize();
    engine::ClippingNode* clip =
        makeClippedPicture("reward-player-mask.png", gameCenterId, facebookId, kSquarePictureWidth);
    if (!clip) {
        return nullptr;
    }
    clip->setPosition(engine::Vec2(size.width * 0.5f, size.height * 0.5f));
    frame->addChild(clip);
    return frame;
}

}  // namespace vantorelle
