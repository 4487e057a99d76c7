// The stored friends list and the avatars' pictures.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "OnlineFixture.h"
#include "engine/render/Image.h"
#include "game/common/CommonUtils.h"

namespace online_test {
namespace {

using vantorelle::CommonUtils;
using vantorelle::Friend;
using vantorelle::Player;

// Checks the friends list that Player stores and reads back, and the picture it gives for avatars.
// A stored friend is one encrypted line of five fields separated by "|", with the name in base64
// and a number last; getFriends() decodes these and puts the player in front. storeLines() writes
// such lines straight to the store, while setFriends() takes the normal path. No server is
// involved.
engine::Image blankImage(int width, int height) {
    // Four bytes per pixel, so 110 by 110 takes 48400 bytes.
    return engine::Image(
        width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height * 4), 255),
        false);
}

class FriendsTest : public OnlineTest {
protected:
    void TearDown() override { OnlineTest::TearDown(); }

    // The avatar picture file, 110 pixels wide, found through the search paths.
    void loadPictures() {
        std::string dir = engine::FileUtils::getInstance()->getWritablePath();
        ASSERT_TRUE(blankImage(110, 110).savePng(dir + "photo-player.png"));
        // The base TearDown destroys FileUtils, so this search path does not reach the next test.
        engine::FileUtils::getInstance()->setSearchPaths({dir});
    }

    void storeLines(const std::vector<std::string>& lines) {
        engine::VariantVector stored;
        for (const std::string& line : lines) {
            // An empty line is stored as an empty string without encryption, an entry with nothing
            // to decrypt.
            stored.emplace_back(line.empty() ? std::string() : CommonUtils::encrypt(line.c_str()));
        }
        ASSERT_TRUE(vantorelle::InfoUtils::getInstance()->setValueForKey(
            "Player", Player::kFriendsKey, engine::Variant(std::move(stored))));
    }
};

TEST_F(FriendsTest, ThePlayerComesFirstAlsoWithoutStoredFriends) {
    Player::setIDCode("P1");
    Player::setGCName("Gina");
    vantorelle::LevelInfo::getInstance()->setPassed({10, 20, 30});
    // The 3 is the number of passed levels, not one of the level numbers.
    EXPECT_EQ(Player::getFriends(), (std::vector<Friend>{{"P1", "", "", "Gina", 3}}));
}

TEST_F(FriendsTest, StoredLinesAreReadAndBadOnesSkipped) {
    std::string name = CommonUtils::base64Encrypt("Zoë");
    // The second line has four fields, the third is empty and the last ends in no number, so these
    // are skipped. "||||0" has all five fields and is kept, although four are empty. Two friends
    // and the player make three.
    storeLines({"a|b|c|" + name + "|12", "x|y|z|12", "", "||||0", "d|e|f|" + name + "|many"});
    auto friends = Player::getFriends();
    ASSERT_EQ(friends.size(), 3u);
    EXPECT_EQ(friends[1], (Friend{"a", "b", "c", "Zoë", 12}));
    EXPECT_EQ(friends[2], (Friend{"", "", "", "", 0}));
}

TEST_F(FriendsTest, AStoredListReadsBackAndAnnouncesItself) {
    int* ranks = countEvents("MenuRank");
    // Names go in as base64 and come back decoded. Base64 has no "|", so "Ann|Lee" cannot break
    // the line into extra fields.
    Player::setFriends({{"F1", "G1", "", CommonUtils::base64Encrypt("Ann|Lee"), 40},
                        {"F2", "", "B2", CommonUtils::base64Encrypt("Bo"), 7}});
    EXPECT_EQ(*ranks, 1);
    // Drops the stores held in memory, so the list below has to come from disk.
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

TEST_F(FriendsTest, ThePictureComesAsPixels) {
    // Has to precede loadPictures(). The miss is not remembered, as the same call succeeds once
    // the file exists.
    EXPECT_TRUE(Player::getImage("G1", "F1").isEmpty()) << "no picture file yet";
    loadPictures();
    const engine::Image image = Player::getImage("G1", "F1");
    EXPECT_EQ(image.getWidth(), 110);
    EXPECT_EQ(image.getHeight(), 110);
}

}  // namespace
}  // namespace online_test
