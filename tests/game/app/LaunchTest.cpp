/*
 * Runs the application's launch on a headless director and checks what it leaves behind: search
 * paths, content scale, design size, the loading picture and the scenes that follow. A test first
 * calls start(), which builds the driver for a frame size and language, and then starts the
 * application on that driver. The scene changes hang on short delays, so the tests move the clock
 * by chosen steps and look at the running scene between them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/director/Director.h"
#include "engine/drawing/Sprite.h"
#include "engine/drawing/SpriteFrameCache.h"
#include "engine/host/HostRegistry.h"
#include "engine/storage/FileUtils.h"
#include "game/app/GameApp.h"
#include "game/app/LoadingLayer.h"
#include "game/app/LoadingScene.h"
#include "game/bridge/HostMethods.h"
#include "game/map/MenuScene.h"
#include "game/play/GameScene.h"
#include "game/ui/GamePassLayerScenes.h"
#include "tests/game/app/ShellFixture.h"

namespace {

using engine::Size;
using vantorelle::LoadingScene;
using vantorelle::MenuScene;

// The loading picture: the one sprite of a loading screen.
engine::Sprite* pictureOf(engine::Node* screen) {
    // The first sprite in child order wins, and a screen without one gives null, so callers assert
    // the result before reading it. The screen itself must not be null.
    for (engine::Node* child : screen->getChildren()) {
        if (auto* sprite = dynamic_cast<engine::Sprite*>(child)) {
            return sprite;
        }
    }
    return nullptr;
}

struct ScreenCase {
    const char* name;
    Size frame;
    // The art folder chosen, the content scale afterwards (the driver starts at 1.5, standing
    // in for an engine default that the hd art must keep), the design height.
    const char* art;
    float contentScale;
    float designHeight;
};

class LaunchScreens : public shell_test::ShellTest,
                      public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(LaunchScreens, ChoosesArtScaleAndDesignSize) {
    const ScreenCase& c = GetParam();
    engine::Director& director = start(c.frame, 1.5f).director();
    launch();
    const std::string res = vantorelle::test::resourceDir() + "/";
    // Comparing whole vectors pins the order as well: sounds, then data, then exactly one art
    // folder.
    const std::vector<std::string> expected{res + "sound/", res + "data/", res + c.art + "/"};
    EXPECT_EQ(engine::FileUtils::getInstance()->getSearchPaths(), expected);
    EXPECT_FLOAT_EQ(director.getContentScaleFactor(), c.contentScale);
    // The width is 768 in each row, while the height has two values. The visible height must equal
    // the design height, so nothing is cut off at the top or bottom.
    EXPECT_EQ(director.getDesignResolutionSize(), Size(768, c.designHeight));
    EXPECT_FLOAT_EQ(director.getVisibleSize().height, c.designHeight);
    EXPECT_FLOAT_EQ(float(director.getAnimationInterval()), 1.0f / 60.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, LaunchScreens,
    ::testing::Values(ScreenCase{"Exactly768Wide", Size(768, 1366), "hd", 1.5f, 1366},
                      ScreenCase{"OnePixelWider", Size(769, 1366), "fhd", 2.0f, 1366},
                      ScreenCase{"FullHd", Size(1080, 1920), "fhd", 2.0f, 1366},
                      ScreenCase{"TallFullHd", Size(1080, 2160), "fhd", 2.0f, 1663},
                      ScreenCase{"Tall768", Size(768, 1600), "hd", 1.5f, 1663}),
    [](const auto& param) { return std::string(param.param.name); });

class LaunchTest : public shell_test::ShellTest {};

TEST_F(LaunchTest, LoadingPictureKeepsItsPlaceOnATallScreen) {
    start(Size(1080, 2160));
    launch();
    auto* loading = dynamic_cast<LoadingScene*>(driver().scene());
    ASSERT_NE(loading, nullptr);
    engine::Sprite* picture = pictureOf(loading);
    ASSERT_NE(picture, nullptr);
    // The tall design is about 1.217 times the plain one, so the picture grows by that factor and
    // its height of 713 becomes about 868. That is the same share of the screen as 713 of 1366.
    const float factor = 1663.0f / 1366.0f;
    EXPECT_FLOAT_EQ(picture->getScale(), factor);
    EXPECT_FLOAT_EQ(picture->getPosition().y, 713 * factor);
    EXPECT_FLOAT_EQ(picture->getPosition().x, loading->getContentSize().width / 2);
}

TEST_F(LaunchTest, LoadingPictureOnAPlainScreenAndInChinese) {
    // The language is an option of the driver, so it has to be set before the launch picks the
    // picture. The 1 repeats the default scale because the language comes after it.
    start(Size(1080, 1920), 1, engine::Language::Chinese);
    launch();
    engine::Sprite* picture = pictureOf(driver().scene());
    ASSERT_NE(picture, nullptr);
    EXPECT_FLOAT_EQ(picture->getScale(), 1);
    EXPECT_FLOAT_EQ(picture->getPosition().y, 713);
    EXPECT_EQ(picture->getSpriteFrame(),
              engine::SpriteFrameCache::getInstance().getSpriteFrameByName("load-cn.png"));
}

TEST_F(LaunchTest, LoadingSceneLeadsToTheFirstSceneAfterItsDelay) {
    start(Size(1080, 1920));
    int firstSceneCalls = 0;
    engine::Scene* sceneAtCall = nullptr;
    // The callback notes the scene running at the moment of the call, which shows below that the
    // map is already up by then. The counter would reveal a second call.
    launch([&] {
        ++firstSceneCalls;
        sceneAtCall = driver().scene();
    });
    ASSERT_NE(dynamic_cast<LoadingScene*>(driver().scene()), nullptr);
    // Built 0.1 s after the loading scene has entered; shown on the frame after that.
    driver().advance(0.05);
    EXPECT_NE(dynamic_cast<LoadingScene*>(driver().scene()), nullptr);
    EXPECT_EQ(firstSceneCalls, 0);
    // The clock now stands at 0.05 + 0.1 = 0.15 s, past the delay and the frame that shows the new
    // scene.
    driver().advance(0.1);
    auto* first = dynamic_cast<MenuScene*>(driver().scene());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(firstSceneCalls, 1);
    EXPECT_EQ(sceneAtCall, first);
    driver().advance(1);
    EXPECT_EQ(driver().scene(), first);
    EXPECT_EQ(firstSceneCalls, 1);
}

TEST_F(LaunchTest, BackKeyIsIgnoredWhileLoadingAndLeavesFromTheMap) {
    namespace host = vantorelle::host;
    int exits = 0;
    // Stands in for the host's exit method and counts its calls.
    engine::HostRegistry::getInstance()->registerVoid(
        host::kExitByUser.className, host::kExitByUser.name, [&exits] { ++exits; });
    start(Size(1080, 1920));
    launch();
    driver().pressKey(engine::KeyCode::Back);
    driver().pressKey(engine::KeyCode::Menu);
    EXPECT_EQ(exits, 0);
    driver().advance(0.2);
    ASSERT_NE(dynamic_cast<MenuScene*>(driver().scene()), nullptr);
    driver().pressKey(engine::KeyCode::Back);
    EXPECT_EQ(exits, 1);
    // The fixture does not reset the host registry, and the registered function refers to the
    // local counter, so it is taken out before the test returns.
    engine::HostRegistry::getInstance()->unregisterStaticMethod(
        host::kExitByUser.className, host::kExitByUser.name, host::kExitByUser.signature);
}

// The map's level marker opens the play scene through the overlay and a loading scene; the
// popups can lead back to the map.
TEST_F(LaunchTest, ALevelTapOnTheMapLeadsThroughBothLoadingScreensToThePlayScene) {
    start(Size(1080, 1920));
    launch();
    driver().advance(0.3);
    auto* map = dynamic_cast<MenuScene*>(driver().scene());
    ASSERT_NE(map, nullptr);
    ASSERT_FALSE(map->getLevelPositions().empty());
    driver().advance(1);
    // Level positions are in the map container's own space, while a tap needs world coordinates.
    // Converting after the wait uses the container's place at the time of the tap.
    const engine::Vec2 first =
        map->getMapContainer()->convertToWorldSpace(map->getLevelPositions()[0]);
    driver().tap(first);
    driver().advanceFrames(1);
    // One frame after the tap the overlay already hangs on the map, but the map is still the
    // running scene. The change of scene comes only after the overlay's delay.
    EXPECT_NE(map->getChildByName(MenuScene::kLoadingName), nullptr);
    EXPECT_EQ(driver().scene(), map);
    driver().advance(0.15);
    EXPECT_NE(dynamic_cast<LoadingScene*>(driver().scene()), nullptr);
    driver().advance(0.2);
    EXPECT_NE(dynamic_cast<vantorelle::GameScene*>(driver().scene()), nullptr);

    ASSERT_TRUE(vantorelle::popup_scenes::leaveToMap(0));
    driver().advance(0.3);
    EXPECT_NE(dynamic_cast<MenuScene*>(driver().scene()), nullptr);
}

TEST_F(LaunchTest, MissingResourcesDoNotStopTheLaunch) {
    start(Size(1080, 1920));
    // Built by hand because launch() passes the real resource folder. The path lies inside this
    // test's own new folder, where nothing of that name has been made.
    app_.emplace(
        vantorelle::GameApp::Options{dir_.string() + "/nothing-here", shell_test::kNoServer, {}});
    EXPECT_TRUE(app_->applicationDidFinishLaunching());
    auto* loading = dynamic_cast<LoadingScene*>(driver().scene());
    ASSERT_NE(loading, nullptr);
    driver().advance(0.2);
    EXPECT_NE(dynamic_cast<MenuScene*>(driver().scene()), nullptr);
}

}  // namespace
