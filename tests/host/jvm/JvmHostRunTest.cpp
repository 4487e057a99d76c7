// The Java host played for real: `java -Xcheck:jni` loads libvantorelle through the host jar,
// and every host call and callback crosses JNI. Three runs on one data folder, seeded with six
// passed levels under the folder's device id:
//   1. level 7 from the map, a hint through a simulated video (ready and rewarded on the host's
//      video thread, on the game's clock: no wait in the background is needed), seek-help
//      sharing its Chinese text, the app sent away (it saves);
//   2. the same folder: level 7 again, restored with its hint;
//   3. another device id: the progress does not verify, and the back key on the map calls
//      ExitByUser, which ends the run.
// Then the hosts agree: one script (a hint through a video, the cursor moved by keys and tapped
// by Space) played by the desktop host and by the Java host leaves the same save.
// What to tap is worked out from the real game beforehand (the map page and the play scene built
// headless on the same resources); what the runs left is read back through the progress store.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Variant.h"
#include "engine/drawing/SpriteFrameCache.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/KeyValueStore.h"
#include "game/common/CommonUtils.h"
#include "game/common/LocalLanguage.h"
#include "game/common/LocalizedText.h"
#include "game/play/GameScene.h"
#include "game/progress/InfoUtils.h"
#include "game/progress/LevelInfo.h"
#include "game/puzzle/SaveText.h"
#include "tests/host/desktop/ScratchDir.h"
#include "tests/host/e2e/ChildRun.h"
#include "tests/host/e2e/FullRunLayout.h"
#include "tests/support/HeadlessDriver.h"
#include "vantorelle/BuildSettings.h"

namespace {

namespace fs = std::filesystem;
using engine::Vec2;

constexpr int kLevel = 6;  // level 7, the first after six passed
constexpr const char* kDeviceId = "0123456789abcdef0123456789abcdef";
constexpr const char* kOtherDeviceId = "fedcba9876543210fedcba9876543210";
// The phone frame of the runs and of the headless build: 768 pixels wide uses the "hd" art at
// one pixel a point, so positions read from the headless scene hold in the real one.
const engine::Size kFrame{768, 1366};
constexpr double kVideoLoad = 0.3;
constexpr double kVideoLength = 1.0;
constexpr std::chrono::seconds kRunLimit{90};

enum class Host { Desktop, Jvm };

using vantorelle::e2e::runChild;
using vantorelle::e2e::RunResult;

std::string point(Vec2 at) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f %.2f", at.x, at.y);
    return buffer;
}

// What the runs tap and what the share must say, from the real game.
struct Targets {
    Vec2 marker;
    Vec2 hint;
    Vec2 seekHelp;
    std::string shareText;
};

class JvmHostRunTest : public ::testing::Test {
protected:
    ~JvmHostRunTest() override { dropStores(); }

    static void dropStores() {
        vantorelle::LevelInfo::destroyInstance();
        vantorelle::InfoUtils::destroyInstance();
        engine::KeyValueStore::destroyInstance();
        vantorelle::LocalLanguage::destroyInstance();
        engine::FileUtils::destroyInstance();
        vantorelle::InfoUtils::setDeviceIdSource({});
    }

    // The level map's marker of level 7 (from the map page), the play scene's assist buttons
    // (from the scene built headless, in Chinese as the runs are) and the seek-help text.
    std::optional<Targets> workOutTargets(std::string* error) {
        const fs::path res = VANTORELLE_RES_DIR;
        vantorelle::e2e::Screen screen;
        screen.frame = kFrame;
        const auto sheets = vantorelle::e2e::SheetSizes::load(res / screen.artFolder(),
                                                              screen.contentScale(), error);
        if (!sheets) {
            return std::nullopt;
        }
        engine::FileUtils::getInstance()->setSearchPaths({(res / "data").string()});
        const std::string page = vantorelle::CommonUtils::getBinFileContents("level.bin");
        const auto map = vantorelle::e2e::layOutMap(page, screen, *sheets, kLevel, error);
        if (!map) {
            return std::nullopt;
        }

        engine::test::DriverOptions options;
        options.frameSize = kFrame;
        options.language = engine::Language::Chinese;
        Targets targets;
        {
            engine::test::HeadlessDriver driver(options);
            auto* files = engine::FileUtils::getInstance();
            files->setWritablePath((dir_ / "headless").string() + "/");
            files->setSearchPaths({(res / "hd").string(), (res / "data").string(),
                                   (res / "sound").string(), res.string()});
            engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("texture.plist");
            vantorelle::InfoUtils::setDeviceIdSource([] { return std::string("headless"); });
            vantorelle::GameScene* scene = vantorelle::GameScene::create(kLevel);
            if (!scene) {
                *error = "no play scene for level 7";
                return std::nullopt;
            }
            driver.run(scene);
            driver.advanceFrames(1);
            engine::Node* hint = driver.find(vantorelle::GameScene::kHintButtonName);
            engine::Node* seekHelp = driver.find(vantorelle::GameScene::kSeekHelpButtonName);
            if (!hint || !seekHelp) {
                *error = "the play scene has no hint or seek-help button";
                return std::nullopt;
            }
            targets.marker = map->markerOnScreen(kLevel, kLevel);
            targets.hint = engine::test::HeadlessDriver::worldCenter(hint);
            targets.seekHelp = engine::test::HeadlessDriver::worldCenter(seekHelp);
            vantorelle::LocalLanguage* language = vantorelle::LocalLanguage::getInstance();
            targets.shareText =
                vantorelle::formatLocalized(
                    language->localizedString("SeekHelpWord"),
                    {language->localizedString("AppName"), std::to_string(kLevel + 1)}) +
                vantorelle::settings::kShareLink;
        }
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        dropStores();
        return targets;
    }

    // Six levels passed, stored as the game stores them under the folder's device id.
    void seed() { seedFolder(data()); }

    void seedFolder(const fs::path& folder) {
        fs::create_directories(folder);
        std::ofstream(folder / "mobile-id") << kDeviceId << "\n";
        openStoresIn(folder, kDeviceId);
        ASSERT_TRUE(vantorelle::LevelInfo::getInstance()->setPassed({30, 30, 30, 30, 30, 30}));
        dropStores();
    }

    void openStores(const std::string& deviceId) { openStoresIn(data(), deviceId); }

    void openStoresIn(const fs::path& folder, const std::string& deviceId) {
        vantorelle::InfoUtils::setDeviceIdSource([deviceId] { return deviceId; });
        engine::FileUtils::getInstance()->setWritablePath(folder.string() + "/");
    }

    // Level 7's save in a folder: its header and every move's text, decrypted.
    struct Save {
        std::string header;
        std::vector<std::string> moves;
    };
    Save saveIn(const fs::path& folder) {
        openStoresIn(folder, kDeviceId);
        Save save;
        save.header = vantorelle::LevelInfo::getLevelInfo(kLevel);
        const engine::Variant record = vantorelle::LevelInfo::getLevelRecord(kLevel);
        if (record.getType() == engine::Variant::Type::Vector) {
            for (const engine::Variant& move : record.asVector()) {
                const std::string& text = move.asString();
                save.moves.push_back(text.empty() ? text
                                                  : vantorelle::CommonUtils::decrypt(text.c_str()));
            }
        }
        dropStores();
        return save;
    }

    RunResult play(const std::string& name, const std::string& script,
                   const std::vector<std::string>& extra = {}) {
        return playOn(Host::Jvm, name, data(), script, extra);
    }

    RunResult playOn(Host host, const std::string& name, const fs::path& dataDir,
                     const std::string& script, const std::vector<std::string>& extra = {}) {
        const fs::path runDir = dir_ / name;
        fs::create_directories(runDir);
        std::ofstream(runDir / "script.txt") << script;
        std::vector<std::string> arguments;
        if (host == Host::Jvm) {
            arguments = {VANTORELLE_JAVA, "-Xcheck:jni",
                         "-Djava.library.path=" VANTORELLE_JVM_LIBRARY_PATH, "-jar",
                         VANTORELLE_JVM_HOST_JAR};
        } else {
            arguments = {VANTORELLE_DESKTOP_EXE};
        }
        const std::vector<std::string> common{"--offscreen",
                                              "--frame",
                                              "768x1366",
                                              "--lang",
                                              "zh",
                                              "--res",
                                              VANTORELLE_RES_DIR,
                                              "--data",
                                              dataDir.string(),
                                              "--server",
                                              "http://127.0.0.1:9/",
                                              "--script",
                                              (runDir / "script.txt").string(),
                                              "--shots",
                                              (runDir / "shots").string(),
                                              "--video-load",
                                              std::to_string(kVideoLoad),
                                              "--video-length",
                                              std::to_string(kVideoLength)};
        arguments.insert(arguments.end(), common.begin(), common.end());
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        setenv("VANTORELLE_AUDIO", "none", 1);
        RunResult result = runChild(arguments, runDir, kRunLimit);
        const std::string all = result.out + result.err;
        for (const char* complaint : {"WARNING", "FATAL ERROR", "Exception in thread"}) {
            EXPECT_EQ(all.find(complaint), std::string::npos) << name << ": the VM complained:\n"
                                                              << all;
        }
        return result;
    }

    fs::path data() const { return dir_ / "data"; }

    // The header of level 7's save under `deviceId`, if one verifies.
    std::optional<vantorelle::puzzle::SaveHeader> savedLevel(const std::string& deviceId) {
        openStores(deviceId);
        const std::string header = vantorelle::LevelInfo::getLevelInfo(kLevel);
        dropStores();
        return vantorelle::puzzle::parseSaveHeader(header, kLevel);
    }
    std::size_t passedLevels(const std::string& deviceId) {
        openStores(deviceId);
        const std::size_t passed = vantorelle::LevelInfo::getInstance()->getPassedNum();
        dropStores();
        return passed;
    }

    vantorelle::test::ScratchDir scratch_;
    const fs::path dir_ = scratch_.path();
};

TEST_F(JvmHostRunTest, HintShareSaveRestoreAndExitThroughJni) {
    ASSERT_FALSE(dir_.empty());
    std::string error;
    const std::optional<Targets> targets = workOutTargets(&error);
    ASSERT_TRUE(targets) << error;
    seed();

    // 1. Level 7, a hint through a video, seek-help, sent away (saved).
    // The scene asks for a video as it opens: ready long before the hint is tapped, and the
    // video plays in the game's time after it.
    const std::string first = "wait 1.5\ntap " + point(targets->marker) +
                              "\nwait 1\nscreenshot level-7\ntap " + point(targets->hint) +
                              "\nwait 1\nscreenshot hinted\ntap " + point(targets->seekHelp) +
                              "\nwait 0.5\nbackground 0.2\nwait 0.2\n";
    const RunResult one = play("run-1", first);
    ASSERT_FALSE(one.timedOut) << one.err;
    ASSERT_EQ(one.code, 0) << one.out << one.err;
    EXPECT_NE(one.out.find("host: videoReady on host-videos"), std::string::npos) << one.out;
    EXPECT_NE(one.out.find("host: videoReward on host-videos"), std::string::npos) << one.out;
    EXPECT_NE(one.out.find("host: appShare " + targets->shareText + "\n"), std::string::npos)
        << "wanted the share text " << targets->shareText << " in\n"
        << one.out;
    const auto saved = savedLevel(kDeviceId);
    ASSERT_TRUE(saved) << "no save of level 7:\n" << one.out << one.err;
    EXPECT_EQ(saved->hintsUsed, 1) << "the hint was not granted";
    EXPECT_EQ(passedLevels(kDeviceId), 6u);
    // The tokens hold the device id the host gave: under another, nothing verifies.
    EXPECT_EQ(passedLevels(kOtherDeviceId), 0u);
    EXPECT_FALSE(savedLevel(kOtherDeviceId));

    // 2. The same folder: level 7 restores its save (a fresh board would save no hint).
    const RunResult two = play("run-2", "wait 1.5\ntap " + point(targets->marker) +
                                            "\nwait 1\nscreenshot restored\nbackground 0.2\n"
                                            "wait 0.2\n");
    ASSERT_EQ(two.code, 0) << two.out << two.err;
    const auto restored = savedLevel(kDeviceId);
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->hintsUsed, 1) << "the save was not restored";
    EXPECT_EQ(two.out.find("host: ExitByUser"), std::string::npos);

    // 3. Another device id: no progress of this device, and the map's back key leaves the
    // app through ExitByUser before the script's end.
    const RunResult three = play("run-3", "wait 1.5\nkey back\nwait 5\nscreenshot too-late\n",
                                 {"--device-id", kOtherDeviceId});
    ASSERT_EQ(three.code, 0) << three.out << three.err;
    EXPECT_NE(three.out.find("host: ExitByUser on main"), std::string::npos) << three.out;
    EXPECT_FALSE(fs::exists(dir_ / "run-3" / "shots" / "too-late.png"))
        << "the run went on after ExitByUser";
    EXPECT_EQ(passedLevels(kOtherDeviceId), 0u);
    EXPECT_FALSE(savedLevel(kOtherDeviceId));
}

TEST_F(JvmHostRunTest, TheDesktopAndJavaHostsPlayAScriptAlike) {
    ASSERT_FALSE(dir_.empty());
    std::string error;
    const std::optional<Targets> targets = workOutTargets(&error);
    ASSERT_TRUE(targets) << error;

    // A hint through a video with no step in the background, then the cursor moved by keys
    // (with Shift held for one block of paint) and tapped by Space.
    const std::string script = "wait 1.5\ntap " + point(targets->marker) + "\nwait 1\ntap " +
                               point(targets->hint) +
                               "\nwait 1\nkey right\nkey right\nkey down\nkey space\n"
                               "wait 0.3\nkey-down shift\nkey left\nkey-up shift\nwait 0.5\n";
    struct Played {
        Host host;
        const char* name;
        Save save;
    };
    std::vector<Played> runs{{Host::Desktop, "desktop", {}}, {Host::Jvm, "jvm", {}}};
    for (Played& run : runs) {
        const fs::path folder = dir_ / (std::string(run.name) + "-data");
        seedFolder(folder);
        const RunResult result = playOn(run.host, run.name, folder, script);
        ASSERT_FALSE(result.timedOut) << run.name << "\n" << result.err;
        ASSERT_EQ(result.code, 0) << run.name << "\n" << result.out << result.err;
        run.save = saveIn(folder);
        const auto header = vantorelle::puzzle::parseSaveHeader(run.save.header, kLevel);
        ASSERT_TRUE(header) << run.name << ": no save of level 7:\n" << result.out << result.err;
        EXPECT_EQ(header->hintsUsed, 1) << run.name << ": the hint was not granted";
    }
    const Save& desktop = runs[0].save;
    const Save& jvm = runs[1].save;
    // The hint's move, Space's and the paint's (a hold on the cursor and a block more), as the
    // desktop host plays the keys.
    ASSERT_GE(desktop.moves.size(), 3u);
    // The same time and counters too: the video took the same frames on both.
    EXPECT_EQ(jvm.header, desktop.header);
    EXPECT_EQ(jvm.moves, desktop.moves)
        << "the Java host did not play the keys as the desktop does";
}

}  // namespace
