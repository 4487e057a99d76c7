#pragma once

// Shared by the tests of the level-complete, pause, settings, help and rate popups: the real
// sheets and string table (UiFixture), a fresh writable directory for the settings and the
// progress store, a host that records what the popups ask of it, and a stand-in for the level
// map that remembers its focus.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "UiFixture.h"
#include "engine/audio/SoundPlayer.h"
#include "engine/host/HostRegistry.h"
#include "engine/nodes/Scene.h"
#include "engine/storage/KeyValueStore.h"
#include "game/bridge/HostMethods.h"
#include "game/common/LocalLanguage.h"
#include "game/play/GameScene.h"
#include "game/progress/InfoUtils.h"
#include "game/progress/LevelInfo.h"
#include "game/ui/GamePassLayerScenes.h"
#include "game/ui/NeedRateLayer.h"
#include "game/ui/SettingLayer.h"

namespace vantorelle::test {

class PopupFlowFixture : public UiFixture {
protected:
    // The stand-in map's name; its tag is the focus level it was built for.
    static constexpr const char* kMapName = "TestMap";
    static constexpr const char* kVersion = "1.0.3";

    void SetUp() override {
        UiFixture::SetUp();
        std::string pattern = (std::filesystem::temp_directory_path() / "popups-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern + "/";
        auto* files = engine::FileUtils::getInstance();
        files->setWritablePath(dir_);
        const std::string res = resourceDir();
        // The play scene reads its level from the archive under data.
        files->setSearchPaths({res + "/hd", res + "/sound", res + "/data"});
        InfoUtils::setDeviceIdSource([] { return std::string("popup-test-device"); });

        popup_scenes::setMapSceneFactory([](int focus) {
            engine::Scene* map = engine::Scene::create();
            map->setName(kMapName);
            map->setTag(focus);
            return map;
        });
        GameScene::setPausePopupFactory({});
        GameScene::setLevelCompletePopupFactory({});
        recordHost();
    }

    void TearDown() override {
        popup_scenes::setMapSceneFactory({});
        GameScene::setPausePopupFactory({});
        GameScene::setLevelCompletePopupFactory({});
        NeedRateLayer::setNeedRateCheck({});
        NeedRateLayer::setClock({});
        SettingLayer::setFeedbackCheck({});
        // A play scene saves as it leaves: let it go while the stores still stand.
        driver().run(engine::Scene::create());
        driver().advanceFrames();
        LevelInfo::destroyInstance();
        InfoUtils::destroyInstance();
        engine::KeyValueStore::destroyInstance();
        LocalLanguage::destroyInstance();
        engine::HostRegistry::destroyInstance();
        UiFixture::TearDown();
        InfoUtils::setDeviceIdSource({});
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    // Every host method is there and counted; text methods answer kVersion, calls with a text
    // keep it.
    void recordHost() {
        auto* registry = engine::HostRegistry::getInstance();
        for (const host::Method& method : host::kAllMethods) {
            registry->registerStaticMethod(
                method.className, method.name, method.signature,
                [this, method](const std::vector<engine::HostValue>& arguments) {
                    const std::string name(method.name);
                    ++hostCalls_[name];
                    if (!arguments.empty()) {
                        if (const auto* text = std::get_if<std::string>(&arguments[0])) {
                            hostTexts_[name] = *text;
                        }
                    }
                    if (method.signature != host::kStringResultSignature) {
                        return engine::HostValue{};
                    }
                    const auto answer = hostAnswers_.find(name);
                    return engine::HostValue{answer == hostAnswers_.end() ? std::string(kVersion)
                                                                          : answer->second};
                });
        }
    }
    int hostCalls(const std::string& name) const {
        const auto found = hostCalls_.find(name);
        return found == hostCalls_.end() ? 0 : found->second;
    }
    std::string hostText(const std::string& name) const {
        const auto found = hostTexts_.find(name);
        return found == hostTexts_.end() ? std::string() : found->second;
    }

    // A fresh play scene for the level (no save of an earlier case), running; `seconds` already
    // played.
    GameScene* runPlayScene(int level, float seconds = 0) {
        LevelInfo::clearLevelInfo(level);
        GameScene* play = GameScene::create(level);
        EXPECT_NE(play, nullptr);
        driver().run(play);
        driver().advanceFrames(2);
        EXPECT_EQ(driver().scene(), play);
        if (seconds > 0) {
            play->update(seconds);
        }
        return play;
    }

    // Lets a scene change through the loading scene run to its end.
    engine::Scene* afterSceneChange() {
        driver().advance(0.5);
        return driver().scene();
    }

    // Passes levels 0 .. count - 1, each in `seconds`.
    static void passLevels(std::size_t count, long seconds = 100) {
        LevelInfo::getInstance()->setPassed(std::vector<long>(count, seconds));
    }

    static float musicVolume() { return engine::SoundPlayer::getInstance()->getMusicVolume(); }
    static float effectsVolume() { return engine::SoundPlayer::getInstance()->getEffectsVolume(); }

    std::string dir_;
    // Answers of text methods other than kVersion, by method name.
    std::map<std::string, std::string> hostAnswers_;

private:
    std::map<std::string, int> hostCalls_;
    std::map<std::string, std::string> hostTexts_;
};

}  // namespace vantorelle::test
