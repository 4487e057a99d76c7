// The stored friends list and the avatar sprites.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "OnlineFixture.h"
#include "engine/drawing/ClippingNode.h"
#include "engine/drawing/Label.h"
#include "engine/drawing/SpriteFrameCache.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "game/common/CommonUtils.h"
#include "game/online/PlayerImageSprite.h"

namespace online_test {
namespace {

using vantorelle::CommonUtils;
using vantorelle::Friend;
using vantorelle::Player;

engine::Image blankImage(int width, int height) {
    return engine::Image(
        width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height * 4), 255),
        false);
}

class FriendsTest : public OnlineTest {
protected:
    void TearDown() override {
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        engine::TextureCache::getInstance().removeAllTextures();
        OnlineTest::TearDown();
    }

    // The avatar pictures: the sheet frames in memory, the picture file 110 pixels wide.
    void loadPictures() {
        auto addFrame = [](const char* name, int width, int height) {
            engine::SpriteFrameCache::getInstance().addSpriteFrame(
                engine::SpriteFrame::create(engine::Texture::create(blankImage(width, height))),
                name);
        };
        addFrame("photo-player-bg.png", 70, 90);
        addFrame("photo-player-mask.png", 60, 60);
        addFrame("photo-name-bg.png", 80, 20);
        addFrame("reward-player-bg.png", 120, 120);
        addFrame("reward-player-mask.png", 100, 100);
        std::string dir = engine::FileUtils::getInstance()->getWritablePath();
        ASSERT_TRUE(blankImage(110, 110).savePng(dir + "photo-player.png"));
        engine::FileUtils::getInstance()->setSearchPaths({dir});
    }

    void storeLines(const std::vector<std::string>& lines) {
        engine::VariantVector stored;
        for (const std::string& line : lines) {
            stored.emplace_back(line.empty() ? std::string() : CommonUtils::encrypt(line.c_str()));
        }
        ASSERT_TRUE(vantorelle::InfoUtils::getInstance()->setValueForKey(
            "Player", Player::kFriendsKey, engine::Variant(std::move(stored))));
    }

    static engine::Sprite* pictureOf(engine::Node* frame) {
        std::vector<engine::Node*> clips;
        std::function<void(engine::Node*)> walk = [&](engine::Node* node) {
            if (auto* clip = dynamic_cast<engine::ClippingNode*>(node)) {
                clips.push_back(clip);
            }
            for (engine::Node* child : node->getChildren()) {
                walk(child);
            }
        };
        walk(frame);
        if (clips.size() != 1 || clips[0]->getChildrenCount() != 1) {
            return nullptr;
        }
        return dynamic_cast<engine::Sprite*>(clips[0]->getChildren()[0]);
    }
};

TEST_F(FriendsTest, ThePlayerComesFirstAlsoWithoutStoredFriends) {
    Player::setIDCode("P1");
    Player::setGCName("Gina");
    vantorelle::LevelInfo::getInstance()->setPassed({10, 20, 30});
    EXPECT_EQ(Player::getFriends(), (std::vector<Friend>{{"P1", "", "", "Gina", 3}}));
}

TEST_F(FriendsTest, StoredLinesAreReadAndBadOnesSkipped) {
    std::string name = CommonUtils::base64Encrypt("Zoë");
    storeLines({"a|b|c|" + name + "|12", "x|y|z|12", "", "||||0", "d|e|f|" + name + "|many"});
    auto friends = Player::getFriends();
    ASSERT_EQ(friends.size(), 3u);
    EXPECT_EQ(friends[1], (Friend{"a", "b", "c", "Zoë", 12}));
    EXPECT_EQ(friends[2], (Friend{"", "", "", "", 0}));
}

TEST_F(FriendsTest, AStoredListReadsBackAndAnnouncesItself) {
    int* ranks = countEvents("MenuRank");
    Player::setFriends({{"F1", "G1", "", CommonUtils::base64Encrypt("Ann|Lee"), 40},
                        {"F2", "", "B2", CommonUtils::base64Encrypt("Bo"), 7}});
    EXPECT_EQ(*ranks, 1);
    restart();
    auto friends = Player::getFriends();
    ASSERT_EQ(friends.size(), 3u);
    EXPECT_EQ(friends[1], (Friend{"F1", "G1", "", "Ann|Lee", 40}));
    EXPECT_EQ(friends[2], (Friend{"F2", "", "B2", "Bo", 7}));
}

TEST_F(FriendsTest, EveryAvatarShowsThePlaceholder) {
    EXPECT_EQ(Player::getImageFile("G1", "F1"), "photo-player.png");
    EXPECT_EQ(Player::getImageFile("", ""), "photo-player.png");
}

TEST_F(FriendsTest, WithoutItsPicturesNoAvatarIsMade) {
    EXPECT_EQ(Player::getPlayerImageSprite("", "", "Ann"), nullptr);
    EXPECT_EQ(Player::getPlayerSQImageSprite("", ""), nullptr);
}

TEST_F(FriendsTest, TheMapAvatarFramesAndCounterRotates) {
    loadPictures();
    vantorelle::PlayerImageSprite* avatar = Player::getPlayerImageSprite("", "", "Ann");
    ASSERT_NE(avatar, nullptr);
    EXPECT_EQ(avatar->getAnchorPoint(), engine::Vec2(0.5f, -0.5f));
    ASSERT_EQ(avatar->getChildrenCount(), 1u);
    engine::Node* holder = avatar->getChildren()[0];
    EXPECT_EQ(holder->getPosition(), engine::Vec2(35, 55));
    ASSERT_EQ(holder->getChildrenCount(), 2u) << "the picture and the name plate";

    engine::Sprite* picture = pictureOf(avatar);
    ASSERT_NE(picture, nullptr);
    EXPECT_FLOAT_EQ(picture->getScale(), 55.0f / 110.0f);
    auto labels = driver_.findAll(
        [](const engine::Node* node) {
            return dynamic_cast<const engine::Label*>(node) != nullptr;
        },
        avatar);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(static_cast<engine::Label*>(labels[0])->getString(), "Ann");
    EXPECT_EQ(static_cast<engine::Label*>(labels[0])->getDimensions(), engine::Size(75, 20));

    avatar->setRotation(30);
    EXPECT_EQ(avatar->getRotation(), 30);
    EXPECT_EQ(holder->getRotation(), -30);
    // A horizontal edge of the picture stays horizontal on screen.
    engine::Vec2 left = picture->convertToWorldSpace(engine::Vec2(0, 0));
    engine::Vec2 right = picture->convertToWorldSpace(engine::Vec2(100, 0));
    EXPECT_NEAR(left.y, right.y, 1e-3) << "the picture stays upright";
    // Without the counter-rotation it would turn with the frame.
    holder->setRotation(0);
    right = picture->convertToWorldSpace(engine::Vec2(100, 0));
    EXPECT_GT(std::abs(left.y - right.y), 1);
}

TEST_F(FriendsTest, WithoutANameThereIsNoPlateAndWithoutIdsNoListener) {
    loadPictures();
    auto* avatar = Player::getPlayerImageSprite("", "", "");
    ASSERT_NE(avatar, nullptr);
    EXPECT_EQ(avatar->getChildren()[0]->getChildrenCount(), 1u);
    engine::Sprite* picture = pictureOf(avatar);
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(driver_.director().getEventDispatcher().getListenersForTarget(picture).empty());
}

TEST_F(FriendsTest, AnAccountEventReloadsThePicture) {
    loadPictures();
    engine::Sprite* square = Player::getPlayerSQImageSprite("G1", "F1");
    ASSERT_NE(square, nullptr);
    scene_->addChild(square);
    engine::Sprite* picture = pictureOf(square);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getParent()->getPosition(), engine::Vec2(60, 60));
    EXPECT_FLOAT_EQ(picture->getScale(), 90.0f / 110.0f);
    EXPECT_EQ(driver_.director().getEventDispatcher().getListenersForTarget(picture).size(), 2u);

    for (const char* account : {"G1", "F1"}) {
        picture->setScale(3);
        driver_.sendCustomEvent(account);
        EXPECT_FLOAT_EQ(picture->getScale(), 90.0f / 110.0f) << account;
    }
}

}  // namespace
}  // namespace online_test
