// The level-complete popup over a real play scene: the pass it records, the times and badge it
// shows, where Home, Retry and Next lead, and the share of the result.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GamePassLayerFixture.h"
#include "engine/drawing/Label.h"
#include "engine/ui/ControlButton.h"
#include "game/play/GameScene.h"
#include "game/progress/LevelInfo.h"
#include "game/ui/GamePassLayer.h"

namespace vantorelle {
namespace {

using engine::Vec2;

class GamePassLayerTest : public test::PopupFlowFixture {
protected:
    // As the play scene's completion does: the scene is done, it keeps no save.
    GamePassLayer* openOn(GameScene* play) {
        play->setCompleted(true);
        GamePassLayer* popup = GamePassLayer::create();
        EXPECT_NE(popup, nullptr);
        play->addChild(popup);
        return popup;
    }

    std::string labelText(const char* name) {
        auto* label = dynamic_cast<engine::Label*>(driver().find(name));
        return label ? label->getString() : "<no " + std::string(name) + ">";
    }
};

// The play scene's own completion opens the popup, which records the pass in whole seconds.
TEST_F(GamePassLayerTest, SolvingALevelOpensThePopupAndRecordsThePass) {
    GameScene::setLevelCompletePopupFactory([](GameScene&) { return GamePassLayer::create(); });
    passLevels(7);
    GameScene* play = runPlayScene(7, 75.9f);
    ASSERT_FALSE(play->getBlocks().empty()) << "level 8 did not load from the archive";
    std::vector<int> black, white;
    for (std::size_t i = 0; i < play->getSolution().size(); ++i) {
        (play->getSolution()[i] ? black : white).push_back(static_cast<int>(i));
    }
    play->blockChange(black, 1, false);
    play->blockChange(white, 2, false);
    driver().advance(3);

    engine::Node* panel = driver().find(PopupLayer::kPanelName);
    auto* popup = dynamic_cast<GamePassLayer*>(panel ? panel->getParent() : nullptr);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getParent(), play);
    EXPECT_EQ(LevelInfo::getInstance()->getPassedNum(), 8u);
    EXPECT_EQ(LevelInfo::getInstance()->getPassed()[7], 75);
    EXPECT_EQ(hostCalls("nativeLoad"), 1);
    // This host shows no native ad (it answers the version text): the panel stays centred.
    EXPECT_EQ(engine::test::HeadlessDriver::worldCenter(panel), Vec2(384, 683));
}

// A crash after the solving move but before the popup: the solved board is still saved, the
// next start completes the level from it and records the pass, which removes the save.
TEST_F(GamePassLayerTest, ACrashBeforeThePassLeavesTheSolvedBoardWhichPassesTheLevelNextTime) {
    GameScene::setLevelCompletePopupFactory([](GameScene&) { return GamePassLayer::create(); });
    passLevels(7);
    GameScene* play = runPlayScene(7, 41.5f);
    ASSERT_FALSE(play->getBlocks().empty()) << "level 8 did not load from the archive";
    std::vector<int> black, white;
    for (std::size_t i = 0; i < play->getSolution().size(); ++i) {
        (play->getSolution()[i] ? black : white).push_back(static_cast<int>(i));
    }
    play->blockChange(black, 1, true);
    play->blockChange(white, 2, true);
    ASSERT_TRUE(play->isCompleted());

    // What the crash leaves: the scene gone before its popup opened, the stores read anew.
    driver().run(engine::Scene::create());
    driver().advanceFrames();
    auto restart = [] {
        LevelInfo::destroyInstance();
        InfoUtils::destroyInstance();
        engine::KeyValueStore::destroyInstance();
    };
    restart();
    EXPECT_EQ(LevelInfo::getInstance()->getPassedNum(), 7u);
    ASSERT_NE(LevelInfo::getLevelInfo(7), "");

    GameScene* again = GameScene::create(7);
    ASSERT_NE(again, nullptr);
    driver().run(again);
    driver().advanceFrames(2);
    EXPECT_TRUE(again->isCompleted());
    EXPECT_FALSE(again->isTimeRunning());
    EXPECT_EQ(again->getHistory().size(), 2u);
    driver().advance(3);
    engine::Node* panel = driver().find(PopupLayer::kPanelName);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getParent()->getParent(), again);
    EXPECT_EQ(labelText(GamePassLayer::kNowTimeName), "00:00:41");
    EXPECT_EQ(LevelInfo::getInstance()->getPassedNum(), 8u);
    EXPECT_EQ(LevelInfo::getInstance()->getPassed()[7], 41);
    EXPECT_EQ(LevelInfo::getLevelInfo(7), "");
    EXPECT_TRUE(LevelInfo::getLevelRecord(7).isNull());

    // Left and started again: the pass stays, and no save brings the level back.
    driver().run(engine::Scene::create());
    driver().advanceFrames();
    restart();
    EXPECT_EQ(LevelInfo::getInstance()->getPassed().size(), 8u);
    EXPECT_EQ(LevelInfo::getLevelInfo(7), "");
}

// The panel makes room below itself only when the host will show a native ad there.
TEST_F(GamePassLayerTest, MovesUpOnlyForANativeAdTheHostShows) {
    struct Case {
        const char* answer;  // null: the host lacks the method
        float lift;
    };
    for (const Case& c : {Case{"1", 200}, Case{"0", 0}, Case{"", 0}, Case{nullptr, 0}}) {
        SCOPED_TRACE(c.answer ? c.answer : "no method");
        if (c.answer) {
            recordHost();
            hostAnswers_["nativeAdShown"] = c.answer;
        } else {
            engine::HostRegistry::getInstance()->unregisterStaticMethod(
                host::kNativeAdShown.className, host::kNativeAdShown.name,
                host::kNativeAdShown.signature);
        }
        passLevels(3);
        GameScene* play = runPlayScene(2, 30);
        openOn(play);
        driver().advanceFrames();
        engine::Node* panel = driver().find(PopupLayer::kPanelName);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(engine::test::HeadlessDriver::worldCenter(panel), Vec2(384, 683 + c.lift));
    }
}

TEST_F(GamePassLayerTest, ShowsThisTimeTheBestTimeAndABadgeForARecord) {
    struct Case {
        const char* name;
        std::vector<long> passedBefore;
        int level;
        float seconds;
        const char* now;
        const char* best;
        bool badge;
        long storedBest;
    };
    const Case cases[] = {
        {"first pass", {100, 100}, 2, 75.9f, "00:01:15", "00:01:15", true, 75},
        {"slower replay", {100, 60, 100}, 1, 80, "00:01:20", "00:01:00", false, 60},
        {"faster replay", {100, 60, 100}, 1, 50, "00:00:50", "00:00:50", true, 50},
        {"equal replay", {100, 60, 100}, 1, 60.5f, "00:01:00", "00:01:00", false, 60},
        {"over an hour", {}, 0, 3725, "01:02:05", "01:02:05", true, 3725},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LevelInfo::getInstance()->setPassed(c.passedBefore);
        GameScene* play = runPlayScene(c.level, c.seconds);
        openOn(play);

        EXPECT_EQ(labelText(GamePassLayer::kNowTimeName), c.now);
        EXPECT_EQ(labelText(GamePassLayer::kBestTimeName), c.best);
        EXPECT_EQ(LevelInfo::getInstance()->getPassed()[static_cast<std::size_t>(c.level)],
                  c.storedBest);
        engine::Node* badge = driver().find(GamePassLayer::kRecordBadgeName);
        ASSERT_EQ(badge != nullptr, c.badge);
        if (badge) {
            // Its right edge on the best caption's, one row higher.
            const engine::Rect caption = engine::test::HeadlessDriver::worldBounds(
                driver().find(GamePassLayer::kBestCaptionName));
            const engine::Rect bounds = engine::test::HeadlessDriver::worldBounds(badge);
            EXPECT_FLOAT_EQ(bounds.getMaxX(), caption.getMaxX());
            EXPECT_FLOAT_EQ(bounds.getMidY(), caption.getMidY() + 60);
            EXPECT_EQ(badge->getContentSize().height, 39);
        }
    }
}

// Home, Retry and Next each replace the play scene through a loading scene, once.
TEST_F(GamePassLayerTest, ButtonsLeadToTheMapOrAPlayScene) {
    struct Case {
        const char* name;
        std::size_t passedBefore;
        int level;
        const char* button;
        bool toPlay;  // else to the map
        int expectedLevel;
    };
    const Case cases[] = {
        {"home", 7, 7, GamePassLayer::kHomeButtonName, false, 7},
        {"retry", 7, 7, GamePassLayer::kRetryButtonName, true, 7},
        {"next after the furthest level", 7, 7, GamePassLayer::kNextButtonName, true, 8},
        {"next after a replay", 10, 3, GamePassLayer::kNextButtonName, false, 3},
        {"next after the last level", 1137, 1137, GamePassLayer::kNextButtonName, false, 1137},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        passLevels(c.passedBefore);
        GameScene* play = runPlayScene(c.level, 30);
        openOn(play);
        // A save written after the pass (which removed the level's save): Retry forgets it.
        LevelInfo::saveLevelInfo(c.level, "header", engine::Variant());
        const int removes = hostCalls("nativeRemove");

        ASSERT_TRUE(driver().tap(c.button));
        // A second tap before the scene changes starts nothing more.
        driver().tap(c.button);
        engine::Scene* next = afterSceneChange();
        EXPECT_EQ(hostCalls("nativeRemove"), removes + 1);
        auto* nextPlay = dynamic_cast<GameScene*>(next);
        ASSERT_EQ(nextPlay != nullptr, c.toPlay);
        if (nextPlay) {
            EXPECT_EQ(nextPlay->getLevelIndex(), c.expectedLevel);
        } else {
            EXPECT_EQ(next->getName(), kMapName);
            EXPECT_EQ(next->getTag(), c.expectedLevel);
        }
        const bool retried = std::string(c.button) == GamePassLayer::kRetryButtonName;
        EXPECT_EQ(LevelInfo::getLevelInfo(c.level).empty(), retried);
    }
}

TEST_F(GamePassLayerTest, FlauntSharesTheLevelAndTimeAndStaysOpen) {
    passLevels(7);
    GameScene* play = runPlayScene(7, 75.9f);
    GamePassLayer* popup = openOn(play);
    soundsSinceLastProbe();

    ASSERT_TRUE(driver().tap(GamePassLayer::kShareButtonName));
    EXPECT_EQ(soundsSinceLastProbe(), 1);
    // The host adds the build's share link after the text.
    const std::string shared = hostText("appShare");
    EXPECT_EQ(shared.rfind("I solved Vantorelle level 8 in 00:01:15. Can you beat my time?", 0), 0u)
        << shared;
    EXPECT_EQ(popup->getParent(), play);
    EXPECT_EQ(afterSceneChange(), play);
}

TEST_F(GamePassLayerTest, ButtonsSitInTheirRowsAndTheBackKeyIsIgnored) {
    passLevels(7);
    GameScene* play = runPlayScene(7, 10);
    GamePassLayer* popup = openOn(play);
    const float xs[] = {620.0f / 6, 310, 5 * 620.0f / 6};
    const char* names[] = {GamePassLayer::kHomeButtonName, GamePassLayer::kRetryButtonName,
                           GamePassLayer::kNextButtonName};
    for (int i = 0; i < 3; ++i) {
        engine::Node* button = driver().find(names[i]);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getParent(), popup->getContentPanel());
        EXPECT_EQ(button->getPosition(), Vec2(xs[i], 336));
        EXPECT_EQ(button->getContentSize().width, 80);
    }
    EXPECT_EQ(driver().find(GamePassLayer::kShareButtonName)->getPosition(), Vec2(310, 112));

    driver().pressKey(engine::KeyCode::Back);
    EXPECT_EQ(popup->getParent(), play);
    // Not even the play scene's own back key (its pause) hears it.
    EXPECT_EQ(driver().find(PopupLayer::kCloseButtonName), nullptr);
}

TEST_F(GamePassLayerTest, WithoutAPlaySceneNothingIsRecordedAndThePopupLeaves) {
    auto* popup = GamePassLayer::create();
    scene()->addChild(popup);
    EXPECT_EQ(popup->getParent(), nullptr);
    EXPECT_EQ(LevelInfo::getInstance()->getPassedNum(), 0u);
    EXPECT_EQ(hostCalls("nativeLoad"), 0);
}

// Until a map is connected, Home keeps the player on the popup rather than on a loading screen
// that never ends; the other buttons still work.
TEST_F(GamePassLayerTest, WithoutAMapHomeStaysAndRetryStillWorks) {
    popup_scenes::setMapSceneFactory({});
    passLevels(7);
    GameScene* play = runPlayScene(7, 10);
    GamePassLayer* popup = openOn(play);
    ASSERT_TRUE(driver().tap(GamePassLayer::kHomeButtonName));
    EXPECT_EQ(afterSceneChange(), play);
    EXPECT_EQ(popup->getParent(), play);
    EXPECT_EQ(hostCalls("nativeRemove"), 0);

    ASSERT_TRUE(driver().tap(GamePassLayer::kRetryButtonName));
    auto* next = dynamic_cast<GameScene*>(afterSceneChange());
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->getLevelIndex(), 7);
}

}  // namespace
}  // namespace vantorelle
