// The settings popup, and the music and sound switches it shares with the pause popup: what
// they store, what they tell the audio service and what they let the player hear.

#include <functional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "GamePassLayerFixture.h"
#include "engine/ui/ControlButton.h"
#include "game/common/CommonUtils.h"
#include "game/ui/HelpLayer.h"
#include "game/ui/PauseLayer.h"
#include "game/ui/SettingLayer.h"
#include "game/ui/WbControlSwitch.h"

namespace vantorelle {
namespace {

using engine::Vec2;

class SettingLayerTest : public test::PopupFlowFixture {
protected:
    SettingLayer* open() {
        SettingLayer* popup = SettingLayer::create();
        EXPECT_NE(popup, nullptr);
        scene()->addChild(popup);
        return popup;
    }

    // Null when nothing has that name, and also when the node found is not a switch.
    WbControlSwitch* switchNamed(const char* name) {
        return dynamic_cast<WbControlSwitch*>(driver().find(name));
    }
};

TEST_F(SettingLayerTest, RowsSpreadOverThePanelWithOrWithoutFeedback) {
    struct Case {
        bool feedback;
        std::vector<float> centres;
        float margin;
    };
    // The buttons divide the 620 wide panel into equal parts and stand in the middle of each.
    // Three parts are 206.67 wide, giving 103.33, 310 and 516.67; four are 155 wide, giving 77.5,
    // 232.5, 387.5 and 542.5.
    const Case cases[] = {
        {false, {310.0f / 3, 310, 1550.0f / 3}, 44},
        {true, {77.5f, 232.5f, 387.5f, 542.5f}, 42.5f},
    };
    const char* names[] = {SettingLayer::kShareButtonName, SettingLayer::kRateButtonName,
                           SettingLayer::kHelpButtonName, SettingLayer::kFeedbackButtonName};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.feedback ? "with feedback" : "without feedback");
        // Set before the popup is built, so that the row is laid out with this answer.
        SettingLayer::setFeedbackCheck([&c] { return c.feedback; });
        SettingLayer* popup = open();
        for (std::size_t i = 0; i < 4; ++i) {
            engine::Node* button = driver().find(names[i]);
            // The number of centres tells how many buttons must exist. With three centres the last
            // name, feedback at index 3, must not be found.
            ASSERT_EQ(button != nullptr, i < c.centres.size()) << names[i];
            if (button) {
                EXPECT_NEAR(button->getPosition().x, c.centres[i], 1e-3);
                // Raised, with everything above the clue aids, by their rows.
                EXPECT_EQ(button->getPosition().y, 112 + SettingLayer::kAidsHeight);
            }
        }
        // The switch row keeps the margin on both sides of the panel.
        engine::Node* panel = popup->getContentPanel();
        // The right edge of the sound switch is fixed by the margin: 620 - 44 = 576 with three
        // buttons, 620 - 42.5 = 577.5 with four.
        const engine::Rect sound = switchNamed(SettingLayer::kSoundSwitchName)->getBoundingBox();
        EXPECT_NEAR(sound.getMaxX(), panel->getContentSize().width - c.margin, 1e-3);
        EXPECT_EQ(sound.getMidY(), 336 + SettingLayer::kAidsHeight);
        const engine::Rect music = switchNamed(SettingLayer::kMusicSwitchName)->getBoundingBox();
        EXPECT_GT(music.getMinX(), c.margin);
        popup->removeFromParent();
        driver().advanceFrames();
    }
    // The argument is the number of buttons in the row, so the margins here are those the two
    // cases above used.
    EXPECT_FLOAT_EQ(SettingLayer::buttonGap(4), 75);
    EXPECT_FLOAT_EQ(SettingLayer::switchMargin(4), 42.5f);
    EXPECT_FLOAT_EQ(SettingLayer::switchMargin(3), 44);
}

// The two clue aids: off until the player turns them on, a row each below the others, and
// stored with the other switches at once.
TEST_F(SettingLayerTest, ClueAidsAreOffSwitchesBelowTheOtherRowsAndStoredAtOnce) {
    SettingLayer* popup = open();
    // Each clue aid adds a row of 90 to the plain height: 558 + 180 = 738.
    EXPECT_EQ(popup->getContentPanel()->getContentSize().height, 558 + 2 * 90);
    const float soundY = switchNamed(SettingLayer::kSoundSwitchName)->getBoundingBox().getMidY();
    const float buttonsY = driver().find(SettingLayer::kShareButtonName)->getPosition().y;
    struct Case {
        const char* name;
        std::function<bool()> stored;
    };
    // The getters are kept, not their results, so each check asks the store again after a tap.
    const Case cases[] = {
        {SettingLayer::kFinishedCluesSwitchName, CommonUtils::getFinishedCluesDimmed},
        {SettingLayer::kMarkShapesSwitchName, CommonUtils::getMarksByShape}};
    // The bound moves down with the loop: the first aid must lie below the buttons, the second
    // below the first. The 60 asked for is less than a row's 90, which leaves 30 of play.
    float lastY = buttonsY;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WbControlSwitch* control = switchNamed(c.name);
        ASSERT_NE(control, nullptr);
        EXPECT_FALSE(control->isOn());
        EXPECT_FALSE(c.stored());
        const engine::Rect box = control->getBoundingBox();
        EXPECT_LT(box.getMidY(), lastY - 60);  // below the row before it
        EXPECT_LT(box.getMidY(), soundY);
        EXPECT_GT(box.getMinY(), 0);
        lastY = box.getMidY();
        soundsSinceLastProbe();
        // Ends on, the opposite of the default checked above, so the values read from the new
        // store below cannot be mere defaults.
        for (const bool on : {true, false, true}) {
            ASSERT_TRUE(driver().tap(c.name));
            driver().advance(0.3);
            EXPECT_EQ(c.stored(), on);
            EXPECT_EQ(soundsSinceLastProbe(), 1);
        }
    }
    // A new store reads them back, as the next run of the game would.
    engine::KeyValueStore::destroyInstance();
    EXPECT_TRUE(CommonUtils::getFinishedCluesDimmed());
    EXPECT_TRUE(CommonUtils::getMarksByShape());
}

// The same switches on both popups.
struct SwitchPopup {
    // Becomes the suffix of the test's name, so it must be unique and may hold only letters,
    // digits and underscores.
    const char* name;
    // A function and not a popup, because the parameters are made when the tests are registered,
    // before a fixture has set up a scene to put one on.
    std::function<PopupLayer*()> create;
    const char* music;
    const char* sound;
};

// gtest finds this through the namespace of the type and uses it in messages; without it the
// parameter would be printed as raw bytes.
void PrintTo(const SwitchPopup& popup, std::ostream* os) {
    *os << popup.name;
}

class SettingsSwitchTest : public test::PopupFlowFixture,
                           public testing::WithParamInterface<SwitchPopup> {};

TEST_P(SettingsSwitchTest, ShowTheStoredSettingsAndBuildingChangesNothing) {
    // Only music is turned off, so the two settings differ and a popup with its switches crossed
    // would be caught.
    CommonUtils::setMusicAvailable(false);
    soundsSinceLastProbe();
    scene()->addChild(GetParam().create());
    auto* music = dynamic_cast<WbControlSwitch*>(driver().find(GetParam().music));
    auto* sound = dynamic_cast<WbControlSwitch*>(driver().find(GetParam().sound));
    ASSERT_NE(music, nullptr);
    ASSERT_NE(sound, nullptr);
    EXPECT_FALSE(music->isOn());
    EXPECT_TRUE(sound->isOn());
    // Putting the switches into their stored positions must not count as a change: nothing is
    // written back and no click sounds.
    EXPECT_FALSE(CommonUtils::getMusicAvailable());
    EXPECT_TRUE(CommonUtils::getSoundAvailable());
    EXPECT_EQ(soundsSinceLastProbe(), 0);
}

TEST_P(SettingsSwitchTest, TapsStoreTheSettingAndTellTheAudioService) {
    scene()->addChild(GetParam().create());
    // The four arrays run in step: index 0 is music, index 1 is sound.
    const std::function<bool()> stored[] = {CommonUtils::getMusicAvailable,
                                            CommonUtils::getSoundAvailable};
    const std::function<float()> volume[] = {musicVolume, effectsVolume};
    const char* names[] = {GetParam().music, GetParam().sound};
    // Music off is silence; effects off still start, nearly inaudible.
    const float offVolume[] = {0, 0.001f};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(names[i]);
        soundsSinceLastProbe();
        // Both settings start on, so the first tap turns one off and the second brings it back.
        // Music is therefore on again when the sound switch gets its turn.
        for (const bool on : {false, true}) {
            ASSERT_TRUE(driver().tap(names[i]));
            driver().advance(0.3);
            EXPECT_EQ(stored[i](), on);
            EXPECT_FLOAT_EQ(volume[i](), on ? 1.0f : offVolume[i]);
            // One click per change, heard or not.
            EXPECT_EQ(soundsSinceLastProbe(), 1);
        }
    }
}

// Each lambda returns its own popup type as a PopupLayer pointer, so the tests above run unchanged
// on both. The last argument turns the name into the suffix, Pause or Setting.
INSTANTIATE_TEST_SUITE_P(
    Popups, SettingsSwitchTest,
    testing::Values(SwitchPopup{"Pause", [] { return PauseLayer::create(); },
                                PauseLayer::kMusicSwitchName, PauseLayer::kSoundSwitchName},
                    SwitchPopup{"Setting", [] { return SettingLayer::create(); },
                                SettingLayer::kMusicSwitchName, SettingLayer::kSoundSwitchName}),
    [](const testing::TestParamInfo<SwitchPopup>& param) { return std::string(param.param.name); });

TEST_F(SettingLayerTest, ShareRateAndFeedbackAskTheHost) {
    // Needed before opening: the feedback button tapped below exists only when the check says yes.
    SettingLayer::setFeedbackCheck([] { return true; });
    SettingLayer* popup = open();
    soundsSinceLastProbe();

    ASSERT_TRUE(driver().tap(SettingLayer::kShareButtonName));
    const std::string shared = hostText("appShare");
    // Searching backwards from position 0 can only match at the very start, so this tests the
    // prefix and leaves the rest of the text free.
    EXPECT_EQ(shared.rfind("Come and play Vantorelle with me:", 0), 0u) << shared;
    ASSERT_TRUE(driver().tap(SettingLayer::kRateButtonName));
    EXPECT_EQ(hostCalls("skipMarket"), 1);
    ASSERT_TRUE(driver().tap(SettingLayer::kFeedbackButtonName));
    // One click for each of the three buttons; for feedback this is all that is checked. None of
    // them closes the popup.
    EXPECT_EQ(soundsSinceLastProbe(), 3);
    EXPECT_EQ(popup->getParent(), scene());

    int closed = 0;
    popup->setCloseCallback([&closed] { ++closed; });
    driver().pressKey(engine::KeyCode::Back);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(popup->getParent(), nullptr);
}

TEST_F(SettingLayerTest, HelpClosedAgainLeavesTheSettingsAsTheyWere) {
    SettingLayer* popup = open();
    // Turns sound off and leaves music on, so the final checks can tell settings that were kept
    // from ones reset to their defaults.
    ASSERT_TRUE(driver().tap(SettingLayer::kSoundSwitchName));
    driver().advance(0.3);
    ASSERT_TRUE(driver().tap(SettingLayer::kHelpButtonName));
    EXPECT_FALSE(popup->isVisible());
    engine::Node* helpView = driver().find(HelpLayer::kScrollViewName);
    ASSERT_NE(helpView, nullptr);
    // The scroll view sits in the panel and the panel in the layer, so the popup is two parents
    // up.
    auto* help = dynamic_cast<HelpLayer*>(helpView->getParent()->getParent());
    ASSERT_NE(help, nullptr);
    // Taps on the help reach nothing of the hidden settings below.
    driver().tap(
        engine::test::HeadlessDriver::worldCenter(driver().find(SettingLayer::kMusicSwitchName)));
    // The tap went to the place of the hidden switch. Had the switch heard it, music would now be
    // off.
    EXPECT_TRUE(CommonUtils::getMusicAvailable());

    // Tapped by position, since the hidden settings popup below has a close button of the same
    // name.
    driver().tap(engine::test::HeadlessDriver::worldCenter(help->getCloseButton()));
    driver().advanceFrames();
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(driver().find(HelpLayer::kScrollViewName), nullptr);
    EXPECT_TRUE(switchNamed(SettingLayer::kMusicSwitchName)->isOn());
    EXPECT_FALSE(switchNamed(SettingLayer::kSoundSwitchName)->isOn());
    EXPECT_FALSE(CommonUtils::getSoundAvailable());
}

}  // namespace
}  // namespace vantorelle
