// Friends and avatars: the stored friends list and the avatar sprites of the level map.

#include <cstdio>
#include <string_view>

#include "engine/director/Director.h"
#include "engine/drawing/ClippingNode.h"
#include "engine/drawing/Label.h"
#include "engine/drawing/Sprite.h"
#include "engine/drawing/SpriteFrameCache.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/render/TextureCache.h"
#include "game/common/CommonUtils.h"
#include "game/online/Player.h"
#include "game/online/PlayerImageSprite.h"
#include "game/online/PlayerInternal.h"
#include "game/online/PlayerWire.h"
#include "game/progress/InfoNames.h"
#include "game/progress/InfoUtils.h"
#include "game/progress/LevelInfo.h"

namespace vantorelle {

namespace {

constexpr const char* kPicture = "photo-player.png";
constexpr float kStencilAlphaThreshold = 0.1f;
constexpr float kMapPictureWidth = 55;
constexpr float kSquarePictureWidth = 90;
constexpr float kNamePlateY = -27.5f;
constexpr float kNameFontSize = 11;
constexpr float kNameInset = 5;

// A stored line "id|gameCenterId|facebookId|base64 name|passed"; false when it has fewer
// than four separators or its count is no number.
bool parseFriendLine(std::string_view line, Friend& entry) {
    std::string_view fields[4];
    for (std::string_view& field : fields) {
        std::size_t bar = line.find('|');
        if (bar == std::string_view::npos) {
            return false;
        }
        field = line.substr(0, bar);
        line.remove_prefix(bar + 1);
    }
    std::optional<long long> passed = wire::parseDecimal(line);
    if (!passed) {
        return false;
    }
    entry.id = fields[0];
    entry.gameCenterId = fields[1];
    entry.facebookId = fields[2];
    entry.name = CommonUtils::base64Decrypt(std::string(fields[3]).c_str());
    entry.passed = static_cast<int>(*passed);
    return true;
}

// The picture sprite, scaled to `width` points wide.
void fitPicture(engine::Sprite* picture, float width) {
    float own = picture->getContentSize().width;
    if (own > 0) {
        picture->setScale(width / own);
    }
}

engine::Sprite* makePicture(const std::string& file, float width) {
    engine::Sprite* picture = engine::Sprite::create(file);
    if (picture) {
        fitPicture(picture, width);
    }
    return picture;
}

// Reloads the picture when an event named after one of the account ids announces a newer one.
void listenForPicture(engine::Sprite* picture, const std::string& gameCenterId,
                      const std::string& facebookId, float width) {
    engine::EventDispatcher& dispatcher = engine::Director::getInstance().getEventDispatcher();
    for (const std::string& eventName : {gameCenterId, facebookId}) {
        if (eventName.empty()) {
            continue;
        }
        auto* listener = engine::EventListenerCustom::create(
            eventName, [picture, gameCenterId, facebookId, width](engine::EventCustom*) {
                engine::Texture* texture = engine::TextureCache::getInstance().addImage(
                    Player::getImageFile(gameCenterId, facebookId));
                if (texture) {
                    picture->setSpriteFrame(engine::SpriteFrame::create(texture));
                }
                fitPicture(picture, width);
            });
        dispatcher.addEventListenerWithSceneGraphPriority(listener, picture);
    }
}

// The picture clipped by the mask frame; null when a picture is missing.
engine::ClippingNode* makeClippedPicture(const char* mask, const std::string& gameCenterId,
                                         const std::string& facebookId, float width) {
    engine::Sprite* stencil = engine::Sprite::createWithSpriteFrameName(mask);
    engine::Sprite* picture = makePicture(Player::getImageFile(gameCenterId, facebookId), width);
    if (!stencil || !picture) {
        return nullptr;
    }
    engine::ClippingNode* clip = engine::ClippingNode::create(stencil);
    clip->setAlphaThreshold(kStencilAlphaThreshold);
    clip->addChild(picture);
    listenForPicture(picture, gameCenterId, facebookId, width);
    return clip;
}

}  // namespace

std::vector<Friend> Player::getFriends() {
    std::vector<Friend> friends;
    friends.push_back(Friend{getIDCode(), getGameCenterId(), getFacebookId(), getName(),
                             static_cast<int>(LevelInfo::getInstance()->getPassedNum())});
    engine::Variant stored = InfoUtils::getInstance()->valueForKey(info::kPlayer, kFriendsKey);
    if (stored.getType() != engine::Variant::Type::Vector) {
        return friends;
    }
    for (const engine::Variant& element : stored.asVector()) {
        std::string text = element.asString();
        if (text.empty()) {
            continue;
        }
        Friend entry;
        if (parseFriendLine(CommonUtils::decrypt(text.c_str()), entry)) {
            friends.push_back(std::move(entry));
        }
    }
    return friends;
}

void Player::setFriends(std::vector<Friend> friends) {
    engine::VariantVector stored;
    stored.reserve(friends.size());
    for (const Friend& entry : friends) {
        std::string line = entry.id + '|' + entry.gameCenterId + '|' + entry.facebookId + '|' +
                           entry.name + '|' + std::to_string(entry.passed);
        stored.emplace_back(CommonUtils::encrypt(line.c_str()));
    }
    if (InfoUtils::getInstance()->setValueForKey(info::kPlayer, kFriendsKey,
                                                 engine::Variant(std::move(stored)))) {
        player_internal::dispatchEvent("MenuRank");
    }
}

std::string Player::getImageFile(std::string, std::string) {
    return kPicture;
}

PlayerImageSprite* Player::getPlayerImageSprite(std::string gameCenterId, std::string facebookId,
                                                std::string name) {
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
    engine::Node* holder = engine::Node::create();
    holder->addChild(clip);

    if (!name.empty()) {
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

    holder->setPosition(engine::Vec2(size.width * 0.5f, size.height - size.width * 0.5f));
    frame->addChild(holder);
    frame->setAnchorPoint(engine::Vec2(0.5f, -0.5f));
    return frame;
}

engine::Sprite* Player::getPlayerSQImageSprite(std::string gameCenterId, std::string facebookId) {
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
