// The pause popup over a real play scene, opened by the scene's pause button: Home and Retry,
// the save each leaves behind, and the help opened from it.

#include <string>

#include <gtest/gtest.h>

#include "GamePassLayerFixture.h"
#include "engine/ui/ControlButton.h"
#include "game/common/CommonUtils.h"
#include "game/play/GameScene.h"
#include "game/progress/LevelInfo.h"
#include "game/ui/HelpLayer.h"
#include "game/ui/PauseLayer.h"
#include "game/ui/WbControlSwitch.h"

namespace vantorelle {
namespace {

constexpr int kLevel = 10;

class PauseLayerTest : public test::PopupFlowFixture {
protected:
    void SetUp() override {
        PopupFlowFixture::SetUp();
        GameScene::setPausePopupFactory([](GameScene&) { return PauseLayer::create(); });
    }

    // A play of kLevel with one move made, paused through its own button.
    GameScene* pausedPlay() {
        passLevels(kLevel);
        GameScene* play = runPlayScene(kLevel, 42);
        EXPECT_FALSE(play->getBlocks().empty()) << "level 11 did not load from the archive";
        play->blockChange({0}, 1, true);
        EXPECT_TRUE(driver().tap(GameScene::kPauseButtonName));
        EXPECT_NE(pauseLayer(), nullptr);
        EXPECT_FALSE(play->isTimeRunning());
        return play;
    }

    PauseLayer* pauseLayer() {
        engine::Node* home = driver().find(PauseLayer::kHomeButtonName);
        return home ? dynamic_cast<PauseLayer*>(home->getParent()->getParent()) : nullptr;
    }
};

// Home keeps the play for later; Retry forgets it, including a save written before.
TEST_F(PauseLayerTest, HomeSavesThePlayAndRetryStartsAfresh) {
    struct Case {
        const char* button;
        bool toPlay;
        bool saveKept;
    };
    const Case cases[] = {
        {PauseLayer::kHomeButtonName, false, true},
        {PauseLayer::kRetryButtonName, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        GameScene* play = pausedPlay();
        play->save();
        ASSERT_FALSE(LevelInfo::getLevelInfo(kLevel).empty());
        soundsSinceLastProbe();

        ASSERT_TRUE(driver().tap(c.button));
        EXPECT_EQ(soundsSinceLastProbe(), 1);
        engine::Scene* next = afterSceneChange();
        EXPECT_EQ(LevelInfo::getLevelInfo(kLevel).empty(), !c.saveKept);
        auto* nextPlay = dynamic_cast<GameScene*>(next);
        ASSERT_EQ(nextPlay != nullptr, c.toPlay);
        if (nextPlay) {
            EXPECT_EQ(nextPlay->getLevelIndex(), kLevel);
            // Nothing of the abandoned play comes back.
            EXPECT_EQ(nextPlay->getBlockState(0), 0);
            EXPECT_LT(nextPlay->getElapsed(), 1);
        } else {
            EXPECT_EQ(next->getName(), kMapName);
            EXPECT_EQ(next->getTag(), kLevel);
        }
    }
}

TEST_F(PauseLayerTest, ClosingRestartsTheTimer) {
    GameScene* play = pausedPlay();
    ASSERT_TRUE(driver().tap(PopupLayer::kCloseButtonName));
    EXPECT_TRUE(play->isTimeRunning());
    EXPECT_EQ(pauseLayer(), nullptr);
}

// The help hides the pause popup; the back key closes the help first, then the pause popup.
TEST_F(PauseLayerTest, HelpOpensOverThePausePopupAndGivesItBack) {
    GameScene* play = pausedPlay();
    PauseLayer* pause = pauseLayer();
    ASSERT_TRUE(driver().tap(PauseLayer::kHelpButtonName));
    engine::Node* helpView = driver().find(HelpLayer::kScrollViewName);
    ASSERT_NE(helpView, nullptr);
    auto* help = dynamic_cast<HelpLayer*>(helpView->getParent()->getParent());
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->getParent(), play);
    EXPECT_FALSE(pause->isVisible());
    // The hidden popup's buttons cannot be reached.
    EXPECT_FALSE(engine::test::HeadlessDriver::isShown(driver().find(PauseLayer::kHomeButtonName)));

    driver().pressKey(engine::KeyCode::Back);
    EXPECT_EQ(help->getParent(), nullptr);
    EXPECT_TRUE(pause->isVisible());
    EXPECT_FALSE(play->isTimeRunning());

    driver().pressKey(engine::KeyCode::Back);
    EXPECT_EQ(pause->getParent(), nullptr);
    EXPECT_TRUE(play->isTimeRunning());
}

TEST_F(PauseLayerTest, LaysOutButtonsAndSwitchColumns) {
    pausedPlay();
    const char* buttons[] = {PauseLayer::kHomeButtonName, PauseLayer::kRetryButtonName,
                             PauseLayer::kHelpButtonName};
    const float xs[] = {620.0f / 6, 310, 5 * 620.0f / 6};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(driver().find(buttons[i])->getPosition(), engine::Vec2(xs[i], 112));
    }
    const struct {
        const char* name;
        float x;
    } switches[] = {{PauseLayer::kMusicSwitchName, 124}, {PauseLayer::kSoundSwitchName, 496}};
    for (const auto& s : switches) {
        engine::Node* control = driver().find(s.name);
        ASSERT_NE(control, nullptr);
        EXPECT_FLOAT_EQ(control->getPosition().x, s.x);
        EXPECT_EQ(control->getContentSize(), engine::Size(132, 48));
        // Below the row line, its caption above it.
        EXPECT_LT(control->getPosition().y, 336);
    }
}

}  // namespace
}  // namespace vantorelle
