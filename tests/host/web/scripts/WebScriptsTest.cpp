// The input scripts the browser tests play, worked out on the real play scene (headless, on a
// 768x1366 frame: the "hd" art at a pixel a point, the browser tests' phone) and proved on the
// desktop host here: each is played by the real executable offscreen and what it left is read
// back through the game's own store. The scripts and the desktop host's screenshots of them
// (the browser's references) go to $VANTORELLE_WEB_SCRIPTS.
//   map           the level map after start-up
//   course        level 1 (the guided course) played by touches to its end
//   solve         the course, Next into level 2, its course steps, its open blocks decided
//   resume-1/2    level 2 left with three blocks decided; a new start opens it again
//   pinch         the course, Next into level 2, its course steps, the board zoomed by a pinch
//   course-zh     level 1's first course step on a device in Chinese (course-start: in
//                 English, which must differ from it)

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/SoundPlayer.h"
#include "engine/core/Variant.h"
#include "engine/drawing/Scale9Sprite.h"
#include "engine/drawing/SpriteFrameCache.h"
#include "engine/nodes/Layer.h"
#include "engine/render/Image.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/ControlButton.h"
#include "game/common/CommonUtils.h"
#include "game/common/LocalLanguage.h"
#include "game/play/GameScene.h"
#include "game/progress/InfoUtils.h"
#include "game/progress/LevelInfo.h"
#include "game/puzzle/Rules.h"
#include "tests/host/desktop/ScratchDir.h"
#include "tests/host/e2e/ChildRun.h"
#include "tests/host/e2e/FullRunLayout.h"
#include "tests/support/HeadlessDriver.h"

namespace {

namespace fs = std::filesystem;
using engine::Vec2;
using vantorelle::GameScene;

const engine::Size kFrame{768, 1366};
constexpr const char* kDeviceId = "0123456789abcdef0123456789abcdef";
// The painting of level 1's course, in the order of the course's list.
const std::vector<int> kPaintPath = {19, 13, 12, 7, 6, 5};
// The hold that starts the painting: half a second of stillness, kept a little longer.
constexpr double kHoldSeconds = 0.6;
// Level 2's blocks decided before it is left.
constexpr std::size_t kResumeBlocks = 3;
// Level complete: Home, Retry, Next at a sixth, half and five sixths of the 620-point panel,
// 336 up in its 844 points.
constexpr float kLevelCompletePanel = 844;
constexpr float kLevelCompleteRowY = 336;
constexpr float kPanelWidth = 620;

std::string number(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    return buffer;
}
std::string point(Vec2 at) {
    return number(at.x) + " " + number(at.y);
}

// The share of pixels, every second one sampled, whose grey differs clearly between two shots.
double changedShare(const fs::path& a, const fs::path& b) {
    engine::Image first;
    engine::Image second;
    if (!first.initWithFile(a.string()) || !second.initWithFile(b.string()) ||
        first.getWidth() != second.getWidth() || first.getHeight() != second.getHeight()) {
        return -1;
    }
    auto grey = [](std::uint32_t rgba) {
        return (int((rgba >> 24) & 0xff) * 3 + int((rgba >> 16) & 0xff) * 6 +
                int((rgba >> 8) & 0xff)) /
               10;
    };
    std::size_t changed = 0;
    std::size_t sampled = 0;
    for (int y = 0; y < first.getHeight(); y += 2) {
        for (int x = 0; x < first.getWidth(); x += 2) {
            ++sampled;
            changed += std::abs(grey(first.pixelAt(x, y)) - grey(second.pixelAt(x, y))) > 24;
        }
    }
    return double(changed) / double(sampled);
}

// Plays gestures on the headless scene and writes each as the script step the hosts play
// alike (a drag about 24 points a frame, a tap down for a frame).
class Recorder {
public:
    explicit Recorder(engine::test::HeadlessDriver& driver) : driver_(driver) {}

    void tap(Vec2 at) {
        driver_.tap(at);
        driver_.advanceFrames(1);
        text_ += "tap " + point(at) + "\n";
    }
    void drag(Vec2 from, Vec2 to) {
        driver_.drag(from, to, moves(from, to));
        driver_.advanceFrames(1);
        text_ += "drag " + point(from) + " " + point(to) + "\n";
    }
    // Down at `at`, still for `seconds`, then along the points and up: one drag step whose
    // first points stay put (two frames each).
    void holdAndSlide(Vec2 at, double seconds, const std::vector<Vec2>& path) {
        const int stills = static_cast<int>(std::ceil(seconds * 60 / 2));
        std::string step = "drag " + point(at);
        driver_.touchDown(at);
        for (int i = 0; i < stills; ++i) {
            driver_.advanceFrames(2);
            driver_.touchMove(at);
            step += " " + point(at);
        }
        Vec2 from = at;
        for (const Vec2& to : path) {
            const int n = moves(from, to);
            for (int m = 1; m <= n; ++m) {
                driver_.advanceFrames(1);
                driver_.touchMove(from.lerp(to, static_cast<float>(m) / static_cast<float>(n)));
            }
            step += " " + point(to);
            from = to;
        }
        driver_.advanceFrames(1);
        driver_.touchUp(from);
        driver_.advanceFrames(1);
        text_ += step + "\n";
    }
    void wait(double seconds) {
        driver_.advance(seconds);
        text_ += "wait " + number(seconds) + "\n";
    }
    // Only in the script (what the headless scene does not show: the map, the popups).
    void line(const std::string& step) { text_ += step + "\n"; }

    const std::string& text() const { return text_; }

private:
    static int moves(Vec2 from, Vec2 to) {
        return std::max(2, static_cast<int>(std::ceil(from.distance(to) / 24)));
    }

    engine::test::HeadlessDriver& driver_;
    std::string text_;
};

class WebScriptsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { engine::SoundPlayer::setOutput(engine::AudioOutput::None); }
    static void TearDownTestSuite() { engine::SoundPlayer::destroyInstance(); }

    static void dropStores() {
        vantorelle::LevelInfo::destroyInstance();
        vantorelle::InfoUtils::destroyInstance();
        engine::KeyValueStore::destroyInstance();
        vantorelle::LocalLanguage::destroyInstance();
        engine::FileUtils::destroyInstance();
        vantorelle::InfoUtils::setDeviceIdSource({});
    }

    // The folder the scripts and references go to.
    static fs::path out() {
        const char* dir = std::getenv("VANTORELLE_WEB_SCRIPTS");
        return dir && *dir ? fs::path(dir) : fs::path("web-scripts");
    }

    void openHeadless() {
        const fs::path res = VANTORELLE_RES_DIR;
        driver_ = std::make_unique<engine::test::HeadlessDriver>();
        auto* files = engine::FileUtils::getInstance();
        fs::create_directories(dir_ / "headless");
        files->setWritablePath((dir_ / "headless").string() + "/");
        files->setSearchPaths({(res / "hd").string(), (res / "data").string(),
                               (res / "sound").string(), res.string()});
        engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("texture.plist");
        vantorelle::InfoUtils::setDeviceIdSource([] { return std::string("headless"); });
    }
    void closeHeadless() {
        driver_.reset();
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        dropStores();
    }

    GameScene* open(int level) {
        GameScene* scene = GameScene::create(level);
        if (scene) {
            driver_->run(scene);
            driver_->advanceFrames(1);
        }
        scene_ = scene;
        return scene;
    }
    Vec2 block(int index) const {
        return scene_->getBoard()->convertToWorldSpace(scene_->blockPosition(index));
    }
    Vec2 cursor() const {
        return scene_->getBoard()->convertToWorldSpace(scene_->getCursor()->getPosition());
    }
    Vec2 modeButton() const {
        return engine::test::HeadlessDriver::worldCenter(scene_->getModeButton());
    }
    // Off the board and clear of every control.
    static Vec2 anywhere() { return Vec2(40, 150); }
    std::vector<int> blanks() const {
        std::vector<int> found;
        for (int i = 0; i < scene_->getBoardWidth() * scene_->getBoardHeight(); ++i) {
            if (scene_->getBlockState(i) == vantorelle::puzzle::kBlank) {
                found.push_back(i);
            }
        }
        return found;
    }

    // Level 1's course, step by step as a player takes it.
    void playCourse(Recorder& rec) {
        rec.tap(anywhere());
        rec.drag(block(12), block(0));
        rec.tap(block(0));
        rec.tap(block(0));
        rec.drag(block(0), block(19));
        std::vector<Vec2> path;
        for (int b : kPaintPath) {
            path.push_back(block(b));
        }
        rec.holdAndSlide(block(19), kHoldSeconds, path);
        rec.tap(modeButton());
        rec.tap(anywhere());
        rec.drag(cursor(), block(15));
        rec.tap(anywhere());
        rec.tap(cursor());
        rec.tap(modeButton());
        rec.drag(cursor(), block(23));
        rec.tap(block(23));
    }

    // Level 2's course: a tap, the mode button the finger points at, then taps anywhere until
    // it ends; single blocks again. As script text (the same steps playLevelTwoCourse takes).
    static std::string levelTwoCourse(const Vec2& mode) {
        std::string text = "tap " + point(anywhere()) + "\nwait 0.5\ntap " + point(mode) + "\n";
        for (int i = 0; i < 5; ++i) {
            text += "tap " + point(anywhere()) + "\n";
        }
        return text + "tap " + point(mode) + "\n";
    }
    void playLevelTwoCourse(Recorder& rec) {
        rec.tap(anywhere());
        rec.wait(0.5);
        rec.tap(modeButton());
        for (int i = 0; i < 5; ++i) {
            rec.tap(anywhere());
        }
        rec.tap(modeButton());
    }

    // Decides `block` as the solution has it: the cursor dragged there, then one tap for
    // black, two for white.
    void decide(Recorder& rec, int index) {
        if (scene_->getSelected() != index) {
            rec.drag(cursor(), block(index));
        }
        const int wanted = vantorelle::puzzle::solutionState(scene_->getSolution()[index]);
        for (int taps = 0; taps < 2 && scene_->getBlockState(index) != wanted; ++taps) {
            rec.tap(cursor());
        }
    }

    void write(const std::string& name, const std::string& text) {
        fs::create_directories(out());
        std::ofstream(out() / (name + ".txt")) << text;
    }

    // The desktop host offscreen on `data` with a script of out(); its screenshots in out().
    vantorelle::e2e::RunResult playDesktop(const std::string& name, const fs::path& data,
                                           const std::string& language = "en") {
        const fs::path run = dir_ / ("run-" + name);
        fs::create_directories(run);
        if (!fs::exists(data / "mobile-id")) {
            fs::create_directories(data);
            std::ofstream(data / "mobile-id") << kDeviceId << "\n";
        }
        setenv("VANTORELLE_AUDIO", "none", 1);
        return vantorelle::e2e::runChild(
            {VANTORELLE_DESKTOP_EXE, "--offscreen", "--frame", "768x1366", "--scale", "1", "--lang",
             language, "--res", VANTORELLE_RES_DIR, "--data", data.string(), "--server",
             "http://127.0.0.1:9/", "--script", (out() / (name + ".txt")).string(), "--shots",
             (out() / "desktop").string()},
            run, std::chrono::seconds(120));
    }

    struct Stored {
        std::size_t passed = 0;
        std::size_t levelTwoMoves = 0;
    };
    Stored stored(const fs::path& data) {
        vantorelle::InfoUtils::setDeviceIdSource([] { return std::string(kDeviceId); });
        engine::FileUtils::getInstance()->setWritablePath(data.string() + "/");
        Stored s;
        s.passed = vantorelle::LevelInfo::getInstance()->getPassedNum();
        const engine::Variant record = vantorelle::LevelInfo::getLevelRecord(1);
        if (record.getType() == engine::Variant::Type::Vector) {
            s.levelTwoMoves = record.asVector().size();
        }
        dropStores();
        return s;
    }

    vantorelle::test::ScratchDir scratch_;
    const fs::path dir_ = scratch_.path();
    std::unique_ptr<engine::test::HeadlessDriver> driver_;
    GameScene* scene_ = nullptr;
};

TEST_F(WebScriptsTest, WorkedOutHeadlessAndPlayedByTheDesktopHost) {
    ASSERT_FALSE(dir_.empty());
    std::string error;
    // The level map's markers of levels 1 and 2, on the first start and after level 1.
    const fs::path res = VANTORELLE_RES_DIR;
    vantorelle::e2e::Screen screen;
    screen.frame = kFrame;
    const auto sheets =
        vantorelle::e2e::SheetSizes::load(res / screen.artFolder(), screen.contentScale(), &error);
    ASSERT_TRUE(sheets) << error;
    engine::FileUtils::getInstance()->setSearchPaths({(res / "data").string()});
    const std::string page = vantorelle::CommonUtils::getBinFileContents("level.bin");
    const auto firstMap = vantorelle::e2e::layOutMap(page, screen, *sheets, 0, &error);
    ASSERT_TRUE(firstMap) << error;
    const auto laterMap = vantorelle::e2e::layOutMap(page, screen, *sheets, 1, &error);
    ASSERT_TRUE(laterMap) << error;
    dropStores();
    const Vec2 next = vantorelle::e2e::inPopup(screen, kLevelCompletePanel,
                                               {kPanelWidth * 5 / 6, kLevelCompleteRowY});

    openHeadless();
    Recorder course(*driver_);
    course.line("wait 1.5");
    course.line("tap " + point(firstMap->markerOnScreen(0, 0)));
    course.line("wait 1");
    // Where the course's script shows level 1 opened with its first course bar.
    const std::size_t courseOpened = course.text().size();
    ASSERT_TRUE(open(0));
    playCourse(course);
    ASSERT_TRUE(scene_->isCompleted()) << "the course did not end solved";
    course.wait(3);
    course.line("screenshot course-end");

    Recorder two(*driver_);
    two.line("tap " + point(next));
    two.line("wait 1");
    ASSERT_TRUE(open(1));
    playLevelTwoCourse(two);
    ASSERT_EQ(scene_->getInputMode(), 0);
    const Vec2 mode = modeButton();
    const std::vector<int> open = blanks();
    ASSERT_GT(open.size(), kResumeBlocks);
    for (std::size_t i = 0; i < kResumeBlocks; ++i) {
        decide(two, open[i]);
    }
    const std::string levelTwoStarted = two.text();
    Recorder rest(*driver_);
    for (std::size_t i = kResumeBlocks; i < open.size(); ++i) {
        decide(rest, open[i]);
    }
    ASSERT_TRUE(scene_->isCompleted()) << "level 2 did not end solved";
    const Vec2 boardCentre = scene_->getBoard()->convertToWorldSpace(
        Vec2(scene_->getBoard()->getContentSize().width / 2,
             scene_->getBoard()->getContentSize().height / 2));
    closeHeadless();

    const std::string reopen =
        "wait 1.5\ntap " + point(laterMap->markerOnScreen(1, 1)) + "\nwait 1\n";
    write("map", "wait 1.5\nscreenshot map\n");
    write("course", course.text().substr(0, courseOpened) + "screenshot course-start\n" +
                        course.text().substr(courseOpened));
    write("solve", course.text() + two.text() + rest.text() + "wait 3\nscreenshot solved\n");
    write("resume-1", course.text() + levelTwoStarted + "wait 0.5\nscreenshot in-progress\n");
    write("resume-2", reopen + "screenshot resumed\n");
    write("pinch", course.text() + "tap " + point(next) + "\nwait 1\n" + levelTwoCourse(mode) +
                       "wait 0.5\nscreenshot before-pinch\npinch " + point(boardCentre) +
                       " 2\nwait 1\nscreenshot pinched\n");

    // The desktop host plays them.
    struct Run {
        const char* script;
        const char* data;
        const char* language;
    };
    for (const Run& run :
         {Run{"map", "a", "en"}, Run{"course", "b", "en"}, Run{"solve", "c", "en"},
          Run{"resume-1", "d", "en"}, Run{"resume-2", "d", "en"}, Run{"pinch", "g", "en"}}) {
        const auto result = playDesktop(run.script, dir_ / run.data, run.language);
        ASSERT_FALSE(result.timedOut) << run.script << "\n" << result.err;
        ASSERT_EQ(result.code, 0) << run.script << "\n" << result.out << result.err;
        if (std::string(run.script) == "course") {
            EXPECT_EQ(stored(dir_ / "b").passed, 1u) << "the course did not pass level 1";
        } else if (std::string(run.script) == "solve") {
            EXPECT_EQ(stored(dir_ / "c").passed, 2u) << "level 2 was not solved";
        } else if (std::string(run.script) == "resume-1" || std::string(run.script) == "resume-2") {
            const Stored s = stored(dir_ / "d");
            EXPECT_EQ(s.passed, 1u) << run.script;
            EXPECT_GE(s.levelTwoMoves, kResumeBlocks) << run.script << ": level 2 kept no moves";
        }
    }
    // Level 1 opened on a device in Chinese and in English: the course's first words.
    const std::string opening =
        "wait 1.5\ntap " + point(firstMap->markerOnScreen(0, 0)) + "\nwait 1\n";
    write("course-zh", opening + "screenshot course-zh\n");
    write("course-start", opening + "screenshot course-start\n");
    for (const Run& run : {Run{"course-zh", "e", "zh"}, Run{"course-start", "f", "en"}}) {
        const auto result = playDesktop(run.script, dir_ / run.data, run.language);
        ASSERT_EQ(result.code, 0) << run.script << "\n" << result.out << result.err;
    }
    for (const char* shot : {"map", "course-zh", "course-start", "course-end", "solved",
                             "in-progress", "resumed", "before-pinch", "pinched"}) {
        EXPECT_TRUE(fs::exists(out() / "desktop" / (std::string(shot) + ".png"))) << shot;
    }
    EXPECT_GT(
        changedShare(out() / "desktop" / "course-zh.png", out() / "desktop" / "course-start.png"),
        0.005)
        << "the course reads the same in Chinese and English";
    EXPECT_GT(
        changedShare(out() / "desktop" / "before-pinch.png", out() / "desktop" / "pinched.png"),
        0.05)
        << "the pinch did not zoom the board";
}

}  // namespace
