// The fast pass over the real map: no video, a video closed early, other screens' videos, the
// reward that rebuilds the map, and the keys.

#include <string>

#include <gtest/gtest.h>

#include "MapFixture.h"
#include "engine/drawing/Label.h"
#include "engine/host/HostRegistry.h"
#include "game/bridge/NativeCallbacks.h"
#include "game/bridge/WbAdsVideoDelegate.h"
#include "game/common/CommonUtils.h"
#include "game/map/FastPassLayer.h"

namespace vantorelle {
namespace {

class FastPassLayerTest : public test::MapFixture {
protected:
    // Opens the popup from the map's button, past its entering.
    FastPassLayer* openOver(MenuScene* map) {
        // EXPECT lets the search go on after a failed tap, as this function returns a value.
        // Callers have to check for nullptr.
        EXPECT_TRUE(driver().tap(MenuScene::kFastPassButtonName));
        driver().advanceFrames(1);
        for (engine::Node* child : map->getChildren()) {
            if (auto* popup = dynamic_cast<FastPassLayer*>(child)) {
                return popup;
            }
        }
        return nullptr;
    }

    // A host with a video always ready; showing it reports the reward as the host does.
    void offerVideos() {
        // Call it before Confirm is tapped. The reward arrives inside the show call, so it has
        // been reported by the time the tap returns.
        auto* host = engine::HostRegistry::getInstance();
        host->registerString(host::kVideoIsReady.className, host::kVideoIsReady.name,
                             [] { return std::string("1"); });
        host->registerVoid(host::kVideoShow.className, host::kVideoShow.name, [this] {
            ++shows_;
            nativeVideoReward();
        });
    }

    // The text of the first label on the toast. An empty string also means that no toast is up,
    // which the tests use to see it disappear.
    std::string toast() {
        engine::Node* sprite = driver().find("MyTipsMsgSprite");
        if (!sprite) {
            return "";
        }
        for (engine::Node* child : sprite->getChildren()) {
            if (auto* label = dynamic_cast<engine::Label*>(child)) {
                return label->getString();
            }
        }
        return "";
    }

    static std::string localized(const char* key) {
        return LocalLanguage::getInstance()->localizedString(key);
    }

    int shows_ = 0;
};

// No host method says that a video is ready, so Confirm can only show the toast. The second round
// starts once the first toast has gone after 3.5 seconds, and proves that the button still works.
TEST_F(FastPassLayerTest, WithoutAVideoConfirmOnlySaysSoEveryTime) {
    MenuScene* map = runMap();
    FastPassLayer* popup = openOver(map);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(WbAdsVideoDelegate::getInstance()->hasDelegate(popup));
    for (int attempt = 0; attempt < 2; ++attempt) {
        ASSERT_TRUE(driver().tap(FastPassLayer::kConfirmButtonName));
        EXPECT_EQ(toast(), localized("NoVideo"));
        driver().advance(3.5);
        EXPECT_EQ(toast(), "");
    }
    EXPECT_EQ(popup->getParent(), map);
    EXPECT_EQ(LevelInfo::getInstance()->getPassedNum(), 0u);
}

// Calls the completion handler directly with codes and tags. Only code 0 together with the popup's
// own tag may pass a level; the four passed before must stay four.
TEST_F(FastPassLayerTest, OnlyItsOwnRewardedVideoPassesALevel) {
    passLevels(4);
    MenuScene* map = runMap();
    FastPassLayer* popup = openOver(map);
    ASSERT_NE(popup, nullptr);
    const int loadsBefore = videoLoads_;

    popup->onCompleted(3, FastPassLayer::kVideoTag);  // closed before the reward
    EXPECT_EQ(toast(), localized("SkipTips"));
    EXPECT_EQ(videoLoads_, loadsBefore + 1);
    for (int tag : {1, 2}) {  // the play scene's hint and check
        popup->onCompleted(0, tag);
    }
    popup->onCompleted(7, FastPassLayer::kVideoTag);
    // Two loads in all: one for code 3 and one for code 7, both with the popup's tag. The calls
    // with tags 1 and 2 added none.
    EXPECT_EQ(videoLoads_, loadsBefore + 2);
    // Leaves time for a delayed rebuild, which would have replaced the scene.
    driver().advance(0.5);
    EXPECT_EQ(LevelInfo::getInstance()->getPassedNum(), 4u);
    EXPECT_EQ(driver().scene(), map);
    EXPECT_EQ(popup->getParent(), map);
}

// With levels 0 to 3 passed, index 4 is current and shows the frame "map-level-3.png". The reward
// passes it with a time of 0, and index 5 becomes the current one.
TEST_F(FastPassLayerTest, AWatchedVideoPassesTheCurrentLevelAndRebuildsTheMap) {
    passLevels(4);
    offerVideos();
    MenuScene* map = runMap();
    ASSERT_NE(openOver(map), nullptr);
    EXPECT_TRUE(showsFrame(map->getLevelLayer()->getChildByTag(4), "map-level-3.png"));
    ASSERT_TRUE(driver().tap(FastPassLayer::kConfirmButtonName));
    EXPECT_EQ(shows_, 1);
    driver().advance(0.5);

    EXPECT_EQ(LevelInfo::getInstance()->getPassedNum(), 5u);
    EXPECT_EQ(LevelInfo::getInstance()->getPassed()[4], 0);
    // The reward replaces the whole scene, so everything below is read from the new map and not
    // through the old pointer.
    auto* rebuilt = dynamic_cast<MenuScene*>(driver().scene());
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->getFocusLevel(), 5);
    engine::Node* skipped = rebuilt->getLevelLayer()->getChildByTag(4);
    EXPECT_TRUE(showsFrame(skipped, "map-level-2.png"));
    auto* time = dynamic_cast<engine::Label*>(skipped->getChildByName(MenuScene::kTimeLabelName));
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->getString(), CommonUtils::formatTime(0, false));
    EXPECT_TRUE(showsFrame(rebuilt->getLevelLayer()->getChildByTag(5), "map-level-3.png"));
}

// Back must neither close the popup nor reach the map, where it could ask the host to exit. Cancel
// also takes the popup off the video delegates, so later videos no longer report to it.
TEST_F(FastPassLayerTest, TheBackKeyDoesNothingAndCancelCloses) {
    MenuScene* map = runMap();
    FastPassLayer* popup = openOver(map);
    ASSERT_NE(popup, nullptr);
    driver().pressKey(engine::KeyCode::Back);
    EXPECT_EQ(exits_, 0);
    EXPECT_EQ(popup->getParent(), map);
    ASSERT_TRUE(driver().tap(FastPassLayer::kCancelButtonName));
    EXPECT_EQ(popup->getParent(), nullptr);
    EXPECT_FALSE(WbAdsVideoDelegate::getInstance()->hasDelegate(popup));
}

}  // namespace
}  // namespace vantorelle
