/*
 * Checks the help a player can get through the host app: a watched video that pays for a check or
 * a hint, and a shared call for help. The fixture answers the game's host calls with lambdas that
 * note them in calls_ and shared_, and the tests play the host's part by calling nativeVideoReward
 * themselves. The reward takes effect in a later frame, so a frame has to run before its result
 * can be checked.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/host/HostRegistry.h"
#include "game/bridge/HostMethods.h"
#include "game/bridge/NativeCallbacks.h"
#include "game/bridge/WbAdsVideoDelegate.h"
#include "tests/game/play/PlayFixture.h"
#include "vantorelle/BuildSettings.h"

namespace play_test {
namespace {

namespace host = vantorelle::host;

// A host app whose video is always ready; it records what the game asks of it.
class HostAssistsTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        auto* registry = engine::HostRegistry::getInstance();
        registry->registerString(host::kVideoIsReady.className, host::kVideoIsReady.name,
                                 [] { return std::string("1"); });
        registry->registerVoid(host::kVideoShow.className, host::kVideoShow.name,
                               [this] { calls_.push_back("videoShow"); });
        registry->registerVoid(host::kVideoLoad.className, host::kVideoLoad.name,
                               [this] { calls_.push_back("videoLoad"); });
        registry->registerVoidWithString(
            host::kAppShare.className, host::kAppShare.name,
            [this](const std::string& text) { shared_.push_back(text); });
    }
    void TearDown() override {
        // The registered lambdas capture this, so the registry is destroyed here, while the
        // fixture still exists, and after the base class has finished its own teardown.
        PlayTest::TearDown();
        vantorelle::WbAdsVideoDelegate::destroyInstance();
        engine::HostRegistry::destroyInstance();
    }

    std::vector<std::string> calls_;
    std::vector<std::string> shared_;
};

TEST_F(HostAssistsTest, AWatchedVideoGrantsTheCheckOnTheNextFrame) {
    open(kPlainLevel);
    // Drops whatever opening the level asked of the host, so the exact comparison below sees just
    // the calls made by the tap.
    calls_.clear();
    driver_->tap(std::string(GameScene::kCheckButtonName));
    EXPECT_EQ(calls_, (std::vector<std::string>{"videoShow"}));
    vantorelle::nativeVideoReward();
    EXPECT_EQ(scene_->getChecksUsed(), 0);
    driver_->advanceFrames(1);
    EXPECT_EQ(scene_->getChecksUsed(), 1);
    EXPECT_EQ(sounds_.back(), "check");
    // The next video is asked for.
    EXPECT_EQ(calls_.back(), "videoLoad");
}

TEST_F(HostAssistsTest, AVideoWatchedAfterLeavingGrantsNothing) {
    open(kPlainLevel);
    driver_->tap(std::string(GameScene::kHintButtonName));
    GameScene* left = scene_;
    // The extra reference keeps the scene's counters readable after leave(); the release at the
    // end balances it.
    left->retain();
    leave();
    vantorelle::nativeVideoReward();
    driver_->advanceFrames(1);
    EXPECT_EQ(left->getHintsUsed(), 0);
    left->release();
}

TEST_F(HostAssistsTest, SeekHelpSharesTheLevelNumberWithTheShareLink) {
    open(kPlainLevel);
    driver_->tap(std::string(GameScene::kSeekHelpButtonName));
    ASSERT_EQ(shared_.size(), 1u);
    auto* language = vantorelle::LocalLanguage::getInstance();
    std::string expected = language->localizedString("SeekHelpWord");
    // Each placeholder is looked up in the text as it stands after the previous replacement. A
    // text without it would make find return npos and replace throw std::out_of_range. The level
    // number is shared counting from 1, hence the + 1 on the index.
    expected.replace(expected.find("%s"), 2, language->localizedString("AppName"));
    expected.replace(expected.find("%d"), 2, std::to_string(kPlainLevel + 1));
    EXPECT_EQ(shared_[0], expected + vantorelle::settings::kShareLink);
    EXPECT_EQ(scene_->getHintsUsed() + scene_->getChecksUsed(), 0);
}

}  // namespace
}  // namespace play_test
