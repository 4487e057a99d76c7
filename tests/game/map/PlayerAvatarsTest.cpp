// The avatars the level map builds from the player service's pictures: frame, mask, picture
// scaled to its width, the name plate, the counter-rotation and the reload on an account event.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/drawing/ClippingNode.h"
#include "engine/drawing/Label.h"
#include "engine/drawing/SpriteFrameCache.h"
#include "engine/events/EventDispatcher.h"
#include "engine/nodes/Scene.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/storage/FileUtils.h"
#include "game/map/PlayerAvatars.h"
#include "game/map/PlayerImageSprite.h"
#include "tests/support/HeadlessDriver.h"

namespace vantorelle {
namespace {

// Builds avatars from blank pictures of known sizes and checks their layout, rotation, listeners
// and reloads. The images made here are opaque white, four bytes a pixel; only their dimensions
// matter, since the expected scales are a fixed width divided by the picture's width. A test calls
// loadPictures first, creates avatars through PlayerAvatars and finds the masked picture with
// pictureOf. Reload tests then overwrite the picture file in the temporary directory and send an
// account id as a custom event. Frames, textures and file settings live in shared singletons, so
// the fixture clears them after each test.
engine::Image blankImage(int width, int height) {
    return engine::Image(
        width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height * 4), 255),
        false);
}

class PlayerAvatarsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "avatars-XXXXXX").string();
        // mkdtemp replaces the six X's in place, so it needs the string's own writable buffer, and
        // the pattern holds the real directory name afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        // The slash is needed because file names are appended to dir_ directly.
        dir_ = pattern + "/";
        engine::FileUtils::getInstance()->setWritablePath(dir_);
        scene_ = engine::Scene::create();
        driver_.run(scene_);
    }
    // The caches outlive a test. A texture left for photo-player.png could otherwise reach the
    // next test, which writes its own file of that name.
    void TearDown() override {
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        engine::TextureCache::getInstance().removeAllTextures();
        engine::FileUtils::destroyInstance();
        // With an error code, remove_all reports a failed clean-up instead of throwing out of
        // TearDown.
        std::error_code error;
        std::filesystem::remove_all(dir_, error);
    }

    // The avatar pictures: the sheet frames in memory, the picture file 110 pixels wide.
    void loadPictures() {
        // Frames are registered in memory under the names the avatars ask for, so no sprite sheet
        // has to be loaded.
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
        // The picture is a real file, unlike the frames, because the reload tests replace it on
        // disk.
        ASSERT_TRUE(blankImage(110, 110).savePng(dir_ + "photo-player.png"));
        engine::FileUtils::getInstance()->setSearchPaths({dir_});
    }

    // Searches the whole subtree for the clipping node, so tests do not depend on how deep it
    // sits. Returns null unless there is exactly one clip with exactly one child and that child is
    // a sprite; callers assert on the result before using it.
    static engine::Sprite* pictureOf(engine::Node* frame) {
        std::vector<engine::Node*> clips;
        // A std::function, because the lambda has to call itself by name.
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

    engine::test::HeadlessDriver driver_;
    engine::Scene* scene_ = nullptr;
    std::string dir_;
};

// loadPictures is deliberately not called: with the frames and the file absent, both builders must
// return null and not a partly built avatar.
TEST_F(PlayerAvatarsTest, WithoutItsPicturesNoAvatarIsMade) {
    EXPECT_EQ(PlayerAvatars::getPlayerImageSprite("", "", "Ann"), nullptr);
    EXPECT_EQ(PlayerAvatars::getPlayerSQImageSprite("", ""), nullptr);
}

TEST_F(PlayerAvatarsTest, TheMapAvatarFramesAndCounterRotates) {
    loadPictures();
    PlayerImageSprite* avatar = PlayerAvatars::getPlayerImageSprite("", "", "Ann");
    ASSERT_NE(avatar, nullptr);
    // A negative anchor puts the pivot outside the frame, half its height below the lower edge:
    // for the 70 by 90 frame that is (35, -45). The avatar swings around that point when it is
    // rotated.
    EXPECT_EQ(avatar->getAnchorPoint(), engine::Vec2(0.5f, -0.5f));
    ASSERT_EQ(avatar->getChildrenCount(), 1u);
    engine::Node* holder = avatar->getChildren()[0];
    // The x of 35 is the middle of the 70-point frame.
    EXPECT_EQ(holder->getPosition(), engine::Vec2(35, 55));
    ASSERT_EQ(holder->getChildrenCount(), 2u) << "the picture and the name plate";

    engine::Sprite* picture = pictureOf(avatar);
    ASSERT_NE(picture, nullptr);
    // The picture is fitted to a width of 55, so the 110-pixel file is scaled by 0.5.
    EXPECT_FLOAT_EQ(picture->getScale(), 55.0f / 110.0f);
    // The search is limited to the avatar's subtree, so labels elsewhere cannot be counted.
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
    // The holder takes the opposite angle, so the two rotations cancel for the picture and the
    // name plate while the frame itself turns.
    EXPECT_EQ(holder->getRotation(), -30);
    // A horizontal edge of the picture stays horizontal on screen.
    engine::Vec2 left = picture->convertToWorldSpace(engine::Vec2(0, 0));
    // Two points on the picture's lower edge, 100 apart in its own coordinates; equal heights in
    // world space mean that the edge is level.
    engine::Vec2 right = picture->convertToWorldSpace(engine::Vec2(100, 0));
    EXPECT_NEAR(left.y, right.y, 1e-3) << "the picture stays upright";
    // Without the counter-rotation it would turn with the frame.
    holder->setRotation(0);
    right = picture->convertToWorldSpace(engine::Vec2(100, 0));
    EXPECT_GT(std::abs(left.y - right.y), 1);
}

TEST_F(PlayerAvatarsTest, WithoutANameThereIsNoPlateAndWithoutIdsNoListener) {
    loadPictures();
    auto* avatar = PlayerAvatars::getPlayerImageSprite("", "", "");
    ASSERT_NE(avatar, nullptr);
    // Only the picture is left in the holder: an empty name adds neither plate nor label.
    EXPECT_EQ(avatar->getChildren()[0]->getChildrenCount(), 1u);
    engine::Sprite* picture = pictureOf(avatar);
    ASSERT_NE(picture, nullptr);
    // Empty ids give no event to wait for, so nothing may be registered on the picture.
    EXPECT_TRUE(driver_.director().getEventDispatcher().getListenersForTarget(picture).empty());
}

TEST_F(PlayerAvatarsTest, AnAccountEventReloadsThePicture) {
    loadPictures();
    engine::Sprite* square = PlayerAvatars::getPlayerSQImageSprite("G1", "F1");
    ASSERT_NE(square, nullptr);
    // The square avatar joins the running scene before any event is sent.
    scene_->addChild(square);
    engine::Sprite* picture = pictureOf(square);
    ASSERT_NE(picture, nullptr);
    // The centre of the 120 by 120 frame. The position is read from the picture's parent, the
    // clipping node.
    EXPECT_EQ(picture->getParent()->getPosition(), engine::Vec2(60, 60));
    EXPECT_FLOAT_EQ(picture->getScale(), 90.0f / 110.0f);
    // One listener for each of the two ids, so an event for either account reloads the picture.
    EXPECT_EQ(driver_.director().getEventDispatcher().getListenersForTarget(picture).size(), 2u);

    for (const char* account : {"G1", "F1"}) {
        // Spoils the scale on purpose. The file has not changed, so only a reload that fits the
        // picture again can bring back 90 / 110; without this step the check would pass even if no
        // listener ran.
        picture->setScale(3);
        driver_.sendCustomEvent(account);
        EXPECT_FLOAT_EQ(picture->getScale(), 90.0f / 110.0f) << account;
    }
    // A newer picture, announced: its own pixels show, fitted to the same width.
    ASSERT_TRUE(blankImage(220, 220).savePng(dir_ + "photo-player.png"));
    driver_.sendCustomEvent("G1");
    // The content width shows that the new file was read and not served from the old texture. The
    // scale halves as the pixels double, so the picture stays 90 points wide.
    EXPECT_FLOAT_EQ(picture->getContentSize().width, 220);
    EXPECT_FLOAT_EQ(picture->getScale(), 90.0f / 220.0f);
}

TEST_F(PlayerAvatarsTest, AvatarsOfOnePictureShareOneTextureUntilANewerPictureComes) {
    loadPictures();
    // Adds the avatar to the scene and returns its picture. A null avatar passes through as null,
    // so the assertions below report it and nothing is dereferenced here.
    auto shown = [this](engine::Node* avatar) {
        if (avatar) {
            scene_->addChild(avatar);
        }
        return avatar ? pictureOf(avatar) : nullptr;
    };
    engine::Sprite* ann = shown(PlayerAvatars::getPlayerImageSprite("G1", "F1", "Ann"));
    engine::Sprite* bob = shown(PlayerAvatars::getPlayerImageSprite("G2", "F2", "Bob"));
    engine::Sprite* square = shown(PlayerAvatars::getPlayerSQImageSprite("G1", "F1"));
    ASSERT_NE(ann, nullptr);
    ASSERT_NE(bob, nullptr);
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(ann->getTexture(), bob->getTexture()) << "a map build decodes the picture once";
    // Sharing does not depend on the kind of avatar: the square one uses the same texture,
    // although it is scaled to another width.
    EXPECT_EQ(ann->getTexture(), square->getTexture());

    // The new picture goes to the same path, so a cache that looked only at the name would keep
    // handing out the old one.
    ASSERT_TRUE(blankImage(220, 220).savePng(dir_ + "photo-player.png"));
    driver_.sendCustomEvent("G1");
    EXPECT_FLOAT_EQ(ann->getContentSize().width, 220);
    // Avatars built after the newer picture show it too.
    engine::Sprite* later = shown(PlayerAvatars::getPlayerImageSprite("G2", "F2", "Bob"));
    ASSERT_NE(later, nullptr);
    // This avatar is created after the event and for other ids, so the width of 220 must come from
    // the renewed shared texture and not from a reload of its own.
    EXPECT_FLOAT_EQ(later->getContentSize().width, 220);
}

}  // namespace
}  // namespace vantorelle
