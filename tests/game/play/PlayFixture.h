#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/audio/SoundPlayer.h"
#include "engine/drawing/Scale9Sprite.h"
#include "engine/drawing/SpriteFrameCache.h"
#include "engine/nodes/Layer.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/ScrollView.h"
#include "game/common/LocalLanguage.h"
#include "game/play/GameScene.h"
#include "game/play/PlaySound.h"
#include "game/progress/InfoUtils.h"
#include "game/progress/LevelInfo.h"
#include "tests/support/HeadlessDriver.h"
#include "tests/support/TestPaths.h"

namespace play_test {

using vantorelle::GameScene;

// Shipped levels the tests play: index 6 is the first 10 x 10 level with no course or
// pre-solved blocks; index 1100 is one of the largest (31 x 40).
inline constexpr int kPlainLevel = 6;
inline constexpr int kLargestLevel = 1100;

// The real play scene on the real resources (hd sheets, level archive, string tables), driven
// headless, with a fresh writable directory and fresh stores per test. Effects go to no output;
// the effect observer records their names.
class PlayTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { engine::SoundPlayer::setOutput(engine::AudioOutput::None); }
    static void TearDownTestSuite() { engine::SoundPlayer::destroyInstance(); }

    PlayTest() {
        std::string pattern = (std::filesystem::temp_directory_path() / "play-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            throw std::runtime_error("mkdtemp failed");
        }
        dir_ = pattern + "/";
    }
    ~PlayTest() override {
        std::error_code error;
        std::filesystem::remove_all(dir_, error);
    }

    void SetUp() override {
        driver_ = std::make_unique<engine::test::HeadlessDriver>();
        const std::string res = vantorelle::test::resourceDir();
        auto* files = engine::FileUtils::getInstance();
        files->setWritablePath(dir_);
        files->setSearchPaths({res + "/hd", res + "/data", res + "/sound", res});
        auto& frames = engine::SpriteFrameCache::getInstance();
        if (!frames.hasSpriteFrame("game-base-grid.png")) {
            ASSERT_GT(frames.addSpriteFramesWithFile("texture.plist"), 0)
                << "the asset build's sheets are missing from " << res;
        }
        vantorelle::InfoUtils::setDeviceIdSource([] { return std::string("play-device"); });
        vantorelle::play::setEffectObserver(
            [this](const std::string& name) { sounds_.push_back(name); });
    }

    void TearDown() override {
        vantorelle::play::setEffectObserver({});
        driver_.reset();
        dropStores();
        vantorelle::LocalLanguage::destroyInstance();
        vantorelle::InfoUtils::setDeviceIdSource({});
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        engine::FileUtils::destroyInstance();
    }

    // A new run of the program: every store is read from disk again.
    static void dropStores() {
        vantorelle::LevelInfo::destroyInstance();
        vantorelle::InfoUtils::destroyInstance();
        engine::KeyValueStore::destroyInstance();
    }

    // Creates the scene for `level` and runs it; its entering has finished after one frame.
    GameScene* open(int level) {
        GameScene* scene = GameScene::create(level);
        EXPECT_NE(scene, nullptr);
        if (scene) {
            driver_->run(scene);
            driver_->advanceFrames(1);
        }
        scene_ = scene;
        return scene;
    }

    // Leaves the running scene for an empty one (its exit hooks run: it saves).
    void leave() {
        driver_->run(engine::Scene::create());
        driver_->advanceFrames(1);
        scene_ = nullptr;
    }

    engine::Vec2 worldOfBlock(int block) const {
        return scene_->getBoard()->convertToWorldSpace(scene_->blockPosition(block));
    }
    engine::Vec2 cursorWorld() const {
        return scene_->getBoard()->convertToWorldSpace(scene_->getCursor()->getPosition());
    }

    // Drags the cursor onto `block`, which becomes the selection.
    void select(int block) {
        if (scene_->getSelected() == block) {
            return;
        }
        driver_->drag(cursorWorld(), worldOfBlock(block), 10);
        ASSERT_EQ(scene_->getSelected(), block);
    }

    // A tap on the cursor.
    void tapCursor() { driver_->tap(cursorWorld()); }

    std::vector<int> states() const {
        std::vector<int> result;
        for (int i = 0; i < scene_->getBoardWidth() * scene_->getBoardHeight(); ++i) {
            result.push_back(scene_->getBlockState(i));
        }
        return result;
    }

    std::unique_ptr<engine::test::HeadlessDriver> driver_;
    GameScene* scene_ = nullptr;
    std::vector<std::string> sounds_;
    std::string dir_;
};

}  // namespace play_test
