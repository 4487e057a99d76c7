#pragma once

// A headless director over the real resources, with the shell's singletons reset around each
// test: a writable folder of its own, no audio device, a game server that cannot answer.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/audio/SoundPlayer.h"
#include "engine/drawing/SpriteFrameCache.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/KeyValueStore.h"
#include "game/app/GameApp.h"
#include "game/common/LocalLanguage.h"
#include "game/progress/InfoUtils.h"
#include "tests/support/HeadlessDriver.h"
#include "tests/support/TestPaths.h"

namespace shell_test {

// Nothing listens here (the discard port), so the handshake fails at once and silently.
inline constexpr const char* kNoServer = "http://127.0.0.1:9/";

class ShellTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { engine::SoundPlayer::setOutput(engine::AudioOutput::None); }
    static void TearDownTestSuite() { engine::SoundPlayer::destroyInstance(); }

    ShellTest() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vantorelle-shell-XXXXXX").string();
        if (mkdtemp(pattern.data())) {
            dir_ = pattern;
        }
    }
    ~ShellTest() override {
        driver_.reset();
        vantorelle::LocalLanguage::destroyInstance();
        vantorelle::InfoUtils::destroyInstance();
        vantorelle::InfoUtils::setDeviceIdSource({});
        engine::KeyValueStore::destroyInstance();
        engine::FileUtils::destroyInstance();
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    // A fresh director for a phone screen of `frame` pixels.
    engine::test::HeadlessDriver& start(engine::Size frame, float contentScale = 1,
                                        engine::Language language = engine::Language::Other) {
        driver_.reset();
        engine::test::DriverOptions options;
        options.frameSize = frame;
        options.designSize = engine::Size(768, 1366);
        options.contentScaleFactor = contentScale;
        options.language = language;
        driver_ = std::make_unique<engine::test::HeadlessDriver>(options);
        engine::FileUtils::getInstance()->setWritablePath(dir_.string());
        return *driver_;
    }

    // The launch sequence on the real resources.
    vantorelle::GameApp& launch(std::function<void()> onFirstScene = {}) {
        app_.emplace(vantorelle::GameApp::Options{vantorelle::test::resourceDir(), kNoServer,
                                                  std::move(onFirstScene)});
        EXPECT_TRUE(app_->applicationDidFinishLaunching());
        return *app_;
    }

    // The search paths and sheets of a launch, without running one.
    void loadResources() {
        engine::FileUtils::getInstance()->setSearchPaths(
            vantorelle::GameApp::searchPaths(vantorelle::test::resourceDir()));
        engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("texture.plist");
    }

    engine::test::HeadlessDriver& driver() { return *driver_; }

    std::filesystem::path dir_;
    std::unique_ptr<engine::test::HeadlessDriver> driver_;
    std::optional<vantorelle::GameApp> app_;
};

}  // namespace shell_test
