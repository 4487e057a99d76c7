/*
 * Gives each map test its own directory and singletons and tears them down again. The constructor
 * makes the directory, SetUp points the file system, frames and host calls at it, and the test
 * then sets its progress or page before runMap builds the scene. Host calls end up in the counters
 * and the list at the bottom, which tests compare. TearDown destroys the singletons, so that the
 * next test starts from an empty store; the destructor deletes the directory last.
 */
#pragma once

// The level map on the real resources of the asset build, driven headless: a fresh progress
// store per test, the three sheets, "level.bin" (or a test's own page first on the search
// path), silent sounds and recorded host calls.

#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <stdlib.h>

#include "engine/audio/SoundPlayer.h"
#include "engine/drawing/Sprite.h"
#include "engine/drawing/SpriteFrameCache.h"
#include "engine/host/HostRegistry.h"
#include "engine/nodes/Scene.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/KeyValueStore.h"
#include "game/bridge/HostMethods.h"
#include "game/bridge/WbAdsVideoDelegate.h"
#include "game/common/AudioEngine.h"
#include "game/common/Cipher.h"
#include "game/common/LocalLanguage.h"
#include "game/map/MapHooks.h"
#include "game/map/MenuScene.h"
#include "game/progress/InfoUtils.h"
#include "game/progress/LevelInfo.h"
#include "tests/support/HeadlessDriver.h"
#include "tests/support/TestPaths.h"
#include "vantorelle/BuildSettings.h"

namespace engine {

// GoogleTest finds this through the argument's namespace, so it has to stay in engine; failed
// comparisons then print coordinates.
inline void PrintTo(const Vec2& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ")";
}

}  // namespace engine

namespace vantorelle::test {

class MapFixture : public testing::Test {
protected:
    static void SetUpTestSuite() { engine::SoundPlayer::setOutput(engine::AudioOutput::None); }
    static void TearDownTestSuite() { engine::SoundPlayer::destroyInstance(); }

    MapFixture() {
        std::string pattern = (std::filesystem::temp_directory_path() / "map-XXXXXX").string();
        // mkdtemp writes the final name into the buffer itself. On failure dir_ stays empty and
        // SetUp stops the test.
        if (mkdtemp(pattern.data())) {
            dir_ = pattern;
        }
    }
    ~MapFixture() override {
        // The overload with an error code does not throw on file errors, which a destructor must
        // not let out.
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    void SetUp() override {
        ASSERT_FALSE(dir_.empty());
        AudioEngine::stopBackgroundMusic(true);
        std::filesystem::create_directories(dir_ + "/store");
        std::filesystem::create_directories(dir_ + "/page");
        driver_ = std::make_unique<engine::test::HeadlessDriver>();
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setWritablePath(dir_ + "/store/");
        const std::string res = resourceDir();
        // Searched in order, so a level.bin in the test's page directory hides the one from the
        // asset build.
        files->setSearchPaths({dir_ + "/page", res + "/data", res + "/hd", res + "/sound"});
        auto& frames = engine::SpriteFrameCache::getInstance();
        // TearDown leaves the frame cache alone, so the sheets are loaded by the first test and
        // kept for the rest of the process.
        if (!frames.hasSpriteFrame("map-level-1.png")) {
            for (const char* sheet : {"texture.plist", "texturemap.plist", "texturemapbg.plist"}) {
                ASSERT_GT(frames.addSpriteFramesWithFile(sheet), 0)
                    << sheet << " is missing from " << res;
            }
        }
        ASSERT_FALSE(files->fullPathForFilename("level.bin").empty())
            << "the asset build's level.bin is missing from " << res;
        // These callbacks capture the fixture; TearDown destroys the registry while the fixture
        // still exists.
        engine::HostRegistry::getInstance()->registerVoid(
            host::kExitByUser.className, host::kExitByUser.name, [this] { ++exits_; });
        engine::HostRegistry::getInstance()->registerVoidWithString(
            host::kAppShare.className, host::kAppShare.name,
            [this](const std::string& text) { shared_.push_back(text); });
        engine::HostRegistry::getInstance()->registerVoid(
            host::kVideoLoad.className, host::kVideoLoad.name, [this] { ++videoLoads_; });
    }

    void TearDown() override {
        // The driver goes first, so that the singletons still exist while it is taken down.
        driver_.reset();
        resetMapHooks();
        LevelInfo::destroyInstance();
        InfoUtils::destroyInstance();
        engine::KeyValueStore::destroyInstance();
        WbAdsVideoDelegate::destroyInstance();
        engine::HostRegistry::destroyInstance();
        engine::FileUtils::destroyInstance();
    }

    // Levels 0 ... count - 1 passed, level i in 61 + i seconds.
    static void passLevels(int count) {
        std::vector<long> times;
        for (int i = 0; i < count; ++i) {
            times.push_back(61 + i);
        }
        // A failed ASSERT leaves only this helper, not the test that called it. Level 4, for
        // example, gets 65 seconds.
        ASSERT_TRUE(LevelInfo::getInstance()->setPassed(times));
    }

    // A map page of this test's own, found before the real one.
    void usePage(const std::string& tmx) const {
        // The temporary stream closes at the end of the statement, so the page is complete on disk
        // before a map is built.
        std::ofstream(dir_ + "/page/level.bin", std::ios::binary)
            << cipher::encryptBytes(settings::kCipherKey, tmx);
    }

    // Builds a map and runs it, one frame in.
    MenuScene* runMap() {
        MenuScene* map = MenuScene::create();
        EXPECT_NE(map, nullptr);
        driver_->run(map);
        driver_->advanceFrames(1);
        return map;
    }

    static bool showsFrame(const engine::Node* node, const char* frame) {
        // Compares the frame object with the cached one; a node that is no sprite counts as not
        // showing it.
        const auto* sprite = dynamic_cast<const engine::Sprite*>(node);
        return sprite && sprite->getSpriteFrame() ==
                             engine::SpriteFrameCache::getInstance().getSpriteFrameByName(frame);
    }

    engine::test::HeadlessDriver& driver() { return *driver_; }

    std::string dir_;
    std::unique_ptr<engine::test::HeadlessDriver> driver_;
    int exits_ = 0;
    int videoLoads_ = 0;
    std::vector<std::string> shared_;
};

}  // namespace vantorelle::test
