// The whole game played once by the real executable, offscreen, on a fresh data folder:
// start-up and the map, levels 1 to 6 skipped with the fast pass (six simulated rewarded
// videos), level 7 solved with taps, the level-complete popup's Next into level 8, pause, and
// Home back to the map. The script is worked out from the real files (FullRunLayout.h), the
// screenshots stay in the build tree's review/e2e for people to look at, and the progress store
// left in the data folder is read back through the game's own code. The executable runs with a
// time-out (ChildRun.h).
//
//   - ScriptText: the input script, written step by step
//   - Shots: screenshot checks (drawn, differing, block colours)
//   - FullRunTest: the run and its checks

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/render/Image.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/KeyValueStore.h"
#include "game/common/CommonUtils.h"
#include "game/progress/InfoUtils.h"
#include "game/progress/LevelInfo.h"
#include "game/puzzle/Level.h"
#include "host/desktop/services/DeviceId.h"
#include "tests/host/e2e/ChildRun.h"
#include "tests/host/e2e/FullRunLayout.h"

namespace {

namespace fs = std::filesystem;
using engine::Vec2;
using vantorelle::e2e::runChild;
using vantorelle::e2e::RunResult;
using vantorelle::e2e::Screen;

// --- ScriptText ----------------------------------------------------------------------------------

class ScriptText {
public:
    void comment(const std::string& text) { text_ += "# " + text + "\n"; }
    void tap(Vec2 at) { text_ += "tap " + point(at) + "\n"; }
    void drag(Vec2 from, Vec2 to) { text_ += "drag " + point(from) + " " + point(to) + "\n"; }
    void wait(double seconds) { text_ += "wait " + number(seconds) + "\n"; }
    void key(const std::string& name) { text_ += "key " + name + "\n"; }
    void waitFrames(int frames) { text_ += "wait-frames " + std::to_string(frames) + "\n"; }
    void screenshot(const std::string& name) {
        text_ += "screenshot " + name + "\n";
        shots_.push_back(name);
    }

    const std::string& text() const { return text_; }
    const std::vector<std::string>& shots() const { return shots_; }

private:
    static std::string number(double value) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.2f", value);
        return buffer;
    }
    static std::string point(Vec2 at) { return number(at.x) + " " + number(at.y); }

    std::string text_;
    std::vector<std::string> shots_;
};

// --- Shots ---------------------------------------------------------------------------------------

engine::Image picture(const fs::path& path) {
    engine::Image image;
    image.initWithFile(path.string());
    return image;
}

// Many colours: a drawn frame, not a cleared one.
std::size_t colours(const engine::Image& image) {
    std::set<std::uint32_t> seen;
    for (int y = 0; y < image.getHeight(); y += 3) {
        for (int x = 0; x < image.getWidth(); x += 3) {
            seen.insert(image.pixelAt(x, y));
        }
    }
    return seen.size();
}

int channel(std::uint32_t rgba, int shift) {
    return static_cast<int>((rgba >> shift) & 0xff);
}

int luminance(std::uint32_t rgba) {
    return (channel(rgba, 24) * 3 + channel(rgba, 16) * 6 + channel(rgba, 8)) / 10;
}

// The share of sampled pixels that differ clearly between two shots of the same size.
double changedShare(const engine::Image& a, const engine::Image& b) {
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight() || a.isEmpty()) {
        return 1;
    }
    std::size_t changed = 0;
    std::size_t sampled = 0;
    for (int y = 0; y < a.getHeight(); y += 2) {
        for (int x = 0; x < a.getWidth(); x += 2) {
            ++sampled;
            changed += std::abs(luminance(a.pixelAt(x, y)) - luminance(b.pixelAt(x, y))) > 24;
        }
    }
    return static_cast<double>(changed) / static_cast<double>(sampled);
}

double meanLuminance(const engine::Image& image) {
    double sum = 0;
    std::size_t sampled = 0;
    for (int y = 0; y < image.getHeight(); y += 4) {
        for (int x = 0; x < image.getWidth(); x += 4) {
            sum += luminance(image.pixelAt(x, y));
            ++sampled;
        }
    }
    return sampled ? sum / static_cast<double>(sampled) : 0;
}

// The pixel of a shot at a design point (shots are the frame scaled to the image's width).
std::uint32_t pixelAtPoint(const engine::Image& image, const Screen& screen, Vec2 at) {
    const float scale = static_cast<float>(image.getWidth()) / screen.width();
    const int x = static_cast<int>(at.x * scale);
    const int y = static_cast<int>((Screen::kHeight - at.y) * scale);
    return image.pixelAt(std::clamp(x, 0, image.getWidth() - 1),
                         std::clamp(y, 0, image.getHeight() - 1));
}

// Block fills: black for black, 188 grey for white (marked), white for blank.
enum class Fill { Black, Marked, Blank };

const char* fillName(Fill fill) {
    switch (fill) {
        case Fill::Black:
            return "black";
        case Fill::Marked:
            return "white";
        case Fill::Blank:
            break;
    }
    return "blank";
}

Fill fillOf(std::uint32_t rgba) {
    const int l = luminance(rgba);
    if (l < 80) {
        return Fill::Black;
    }
    return l < 222 ? Fill::Marked : Fill::Blank;
}

// --- FullRunTest ---------------------------------------------------------------------------------

constexpr int kFastPasses = 6;
// Level 7 (index 6) is the first played; level 8 follows it.
constexpr int kPlayedLevel = 6;

// The popups' panels (620 wide, centred) and their buttons, in panel coordinates.
constexpr float kPanelWidth = 620;
// Fast pass: Confirm's icon keeps 112 from the centre line, its button centred 112 up.
constexpr float kFastPassPanel = 714;
constexpr float kFastPassGap = 112;
constexpr float kFastPassRowY = 112;
// Level complete: Home, Retry, Next at a sixth, half and five sixths, 336 up; the panel stays
// centred, since the desktop host shows no native ad below it.
constexpr float kLevelCompletePanel = 844;
constexpr float kLevelCompleteLift = 0;
constexpr float kLevelCompleteRowY = 336;
// Pause: Home, Retry, Help the same way, 112 up.
constexpr float kPausePanel = 558;
constexpr float kPauseRowY = 112;

// Waits in game time, a few times what each needs: a scene change through a loading screen
// (0.1 s and a few frames; start-up also builds the first map), a popup (no opening animation).
constexpr double kStartSeconds = 1.0;
constexpr double kSceneSeconds = 0.5;
constexpr double kPopupSeconds = 0.3;
// Solved: the board zooms out and in (about 1.25 s), then the popup opens.
constexpr double kCompletionSeconds = 2.0;
// The simulated videos are shortened for the run (--video-load, --video-length). They run on
// the game's frames, so a wait of their time is always enough.
constexpr double kVideoLoadSeconds = 0.3;
// Longer than all the time level 8 is played, so a video counted in its time shows.
constexpr double kVideoLengthSeconds = 2.0;

constexpr std::chrono::seconds kRunLimit{150};

// The level text of level `number` (counted from 1): line `number` of the level list.
std::string levelText(int number) {
    std::ifstream in(VANTORELLE_LEVELS_FILE);
    std::string line;
    for (int i = 0; i < number && std::getline(in, line); ++i) {
    }
    return line;
}

// The assist buttons' captions in English, rightmost first.
std::vector<std::string> assistCaptions(const fs::path& res) {
    const engine::VariantMap table = engine::FileUtils::getInstance()->getValueMapFromFile(
        (res / "data" / "localized" / "en" / "string.plist").string());
    std::vector<std::string> captions;
    for (const char* key : {"SeekHelp", "Check", "Hint"}) {
        const auto found = table.find(key);
        captions.push_back(found == table.end() ? key : found->second.asString());
    }
    return captions;
}

// What the script presses, worked out before the run.
struct Targets {
    vantorelle::e2e::MapLayout map;
    vantorelle::puzzle::Level level;
    vantorelle::e2e::PlayLayout play;
    // Level 8, played with the keyboard, then checked (a video).
    vantorelle::puzzle::Level nextLevel;
    vantorelle::e2e::PlayLayout nextPlay;
    Vec2 check;
    Vec2 confirm;
    Vec2 next;
    Vec2 home;
};

std::optional<Targets> workOutTargets(const Screen& screen, const fs::path& res,
                                      std::string* error) {
    const auto sheets =
        vantorelle::e2e::SheetSizes::load(res / screen.artFolder(), screen.contentScale(), error);
    if (!sheets) {
        return std::nullopt;
    }
    // The map page as the game reads it: "level.bin" through the resource search path.
    engine::FileUtils::getInstance()->setSearchPaths({(res / "data").string()});
    const std::string page = vantorelle::CommonUtils::getBinFileContents("level.bin");
    // Each map is built anew; the one that shows level 7 current has 6 levels passed.
    auto map = vantorelle::e2e::layOutMap(page, screen, *sheets, kFastPasses, error);
    if (!map) {
        return std::nullopt;
    }
    if (map->levelPositions.size() <= std::size_t(kPlayedLevel + 1)) {
        *error = "the map page has too few levels";
        return std::nullopt;
    }
    auto level = vantorelle::puzzle::parseLevel(levelText(kPlayedLevel + 1));
    if (!level) {
        *error =
            "no valid level " + std::to_string(kPlayedLevel + 1) + " in " + VANTORELLE_LEVELS_FILE;
        return std::nullopt;
    }
    auto nextLevel = vantorelle::puzzle::parseLevel(levelText(kPlayedLevel + 2));
    if (!nextLevel) {
        *error = "no valid level " + std::to_string(kPlayedLevel + 2);
        return std::nullopt;
    }
    const float icon = sheets->of("window-btn-choice.png").width;
    return Targets{
        *map,
        *level,
        vantorelle::e2e::layOutPlay(screen, *sheets, level->width, level->height),
        *nextLevel,
        vantorelle::e2e::layOutPlay(screen, *sheets, nextLevel->width, nextLevel->height),
        vantorelle::e2e::assistButton(screen, assistCaptions(res), 1),
        vantorelle::e2e::inPopup(screen, kFastPassPanel,
                                 Vec2(kPanelWidth / 2 - kFastPassGap - icon / 2, kFastPassRowY)),
        vantorelle::e2e::inPopup(screen, kLevelCompletePanel,
                                 Vec2(kPanelWidth * 5 / 6, kLevelCompleteRowY), kLevelCompleteLift),
        vantorelle::e2e::inPopup(screen, kPausePanel, Vec2(kPanelWidth / 6, kPauseRowY)),
    };
}

// Row by row, turning at each end, so that every drag is one block long.
std::vector<int> solvingOrder(const vantorelle::puzzle::Level& level) {
    std::vector<int> order;
    for (int row = 0; row < level.height; ++row) {
        for (int i = 0; i < level.width; ++i) {
            order.push_back(row * level.width + (row % 2 == 0 ? i : level.width - 1 - i));
        }
    }
    return order;
}

// The whole route; the shot "06-level-7-last-block" is taken with only the last block of
// `order` left to decide.
ScriptText writeRoute(const Targets& targets, const std::vector<int>& order) {
    const double loadSeconds = kVideoLoadSeconds;

    ScriptText script;
    script.comment("start-up: the loading screen, then the map with level 1 current");
    script.wait(kStartSeconds);
    script.screenshot("01-map");
    // A video covers the window and sends the game to the background while it plays; the
    // script goes on when the game is back.
    for (int pass = 1; pass <= kFastPasses; ++pass) {
        script.comment("fast pass " + std::to_string(pass) + ": confirm, watch, a new map");
        script.tap(targets.map.fastPassButton);
        script.wait(kPopupSeconds);
        if (pass == 1) {
            script.screenshot("02-fast-pass");
        }
        // The popup asks for a video as it opens (and the last reward asked for the next).
        script.wait(loadSeconds);
        script.tap(targets.confirm);
        if (pass == 1) {
            script.screenshot("03-video");
        }
        script.wait(kSceneSeconds);
        script.screenshot("04-map-passed-" + std::to_string(pass));
    }

    script.comment("level 7, centred on the map");
    script.tap(targets.map.markerOnScreen(kPlayedLevel, kFastPasses));
    script.wait(kSceneSeconds);
    script.screenshot("05-level-7");

    script.comment("solve level 7: move the cursor to each block, tap once black, twice white");
    const vantorelle::puzzle::Level& level = targets.level;
    const vantorelle::e2e::PlayLayout& play = targets.play;
    // The cursor starts on the middle block.
    int cursor = level.width * (level.height / 2) + level.width / 2;
    for (int block : order) {
        if (block != cursor) {
            script.drag(play.blockCentre(cursor), play.blockCentre(block));
            cursor = block;
        }
        if (block == order.back()) {
            script.screenshot("06-level-7-last-block");
        }
        const int taps = level.solution[static_cast<std::size_t>(block)] ? 1 : 2;
        for (int t = 0; t < taps; ++t) {
            script.tap(play.blockCentre(block));
        }
    }
    script.wait(kCompletionSeconds);
    script.screenshot("07-level-complete");

    script.comment("Next: level 8, then pause and Home: the map with level 8 current");
    script.tap(targets.next);
    script.wait(kSceneSeconds);
    script.screenshot("08-level-8");
    script.comment("the keyboard: Right moves the cursor one block, Space taps it (black)");
    script.key("right");
    script.key("space");
    script.screenshot("08-level-8-keys");
    script.comment("Check: its video covers the window; level 8's time stands still meanwhile");
    script.tap(targets.check);
    script.wait(kSceneSeconds);
    script.tap(play.pauseButton);
    script.wait(kPopupSeconds);
    script.screenshot("09-pause");
    script.tap(targets.home);
    script.wait(kSceneSeconds);
    script.screenshot("10-map-home");
    return script;
}

class FullRunTest : public ::testing::Test {
protected:
    FullRunTest() {
        std::string pattern = (fs::temp_directory_path() / "vantorelle-full-XXXXXX").string();
        if (mkdtemp(pattern.data())) {
            dir_ = pattern;
        }
    }
    ~FullRunTest() override {
        vantorelle::LevelInfo::destroyInstance();
        vantorelle::InfoUtils::destroyInstance();
        engine::KeyValueStore::destroyInstance();
        engine::FileUtils::destroyInstance();
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    fs::path dir_;
};

TEST_F(FullRunTest, FastPassesSixLevelsSolvesTheSeventhGoesOnToTheEighthAndHome) {
    ASSERT_FALSE(dir_.empty());
    const Screen screen;
    const fs::path res = VANTORELLE_RES_DIR;
    std::string error;
    const std::optional<Targets> targets = workOutTargets(screen, res, &error);
    ASSERT_TRUE(targets) << error;
    const std::vector<int> order = solvingOrder(targets->level);
    const ScriptText script = writeRoute(*targets, order);

    // The screenshots and the script stay for review; a run starts from an empty folder.
    const fs::path shots = VANTORELLE_REVIEW_DIR;
    std::error_code ignored;
    fs::remove_all(shots, ignored);
    fs::create_directories(shots);
    const fs::path scriptFile = shots / "script.txt";
    std::ofstream(scriptFile) << script.text();
    const fs::path data = dir_ / "data";
    setenv("VANTORELLE_AUDIO", "none", 1);
    const RunResult result = runChild({VANTORELLE_DESKTOP_EXE,
                                       "--offscreen",
                                       "--frame",
                                       "1080x1920",
                                       "--lang",
                                       "en",
                                       "--data",
                                       data.string(),
                                       "--res",
                                       res.string(),
                                       "--server",
                                       "http://127.0.0.1:9/",
                                       "--script",
                                       scriptFile.string(),
                                       "--shots",
                                       shots.string(),
                                       "--video-load",
                                       std::to_string(kVideoLoadSeconds),
                                       "--video-length",
                                       std::to_string(kVideoLengthSeconds)},
                                      dir_, kRunLimit);
    ASSERT_FALSE(result.timedOut) << "the run did not end within " << kRunLimit.count() << " s\n"
                                  << result.err;
    ASSERT_EQ(result.code, 0) << result.err;

    // Every screen was drawn.
    std::map<std::string, engine::Image> images;
    for (const std::string& name : script.shots()) {
        const fs::path file = shots / (name + ".png");
        ASSERT_TRUE(fs::exists(file)) << file << "\n" << result.out;
        images[name] = picture(file);
        ASSERT_FALSE(images[name].isEmpty()) << file;
        EXPECT_GT(colours(images[name]), 8u) << file << " looks blank";
    }

    // Each step changed the screen: most of it for a popup or another scene, a marker or two for
    // a new map after a fast pass (the current level moved on).
    struct Change {
        const char* before;
        const char* after;
        double share;
    };
    constexpr double kNewScreen = 0.2;
    constexpr double kNewMarker = 0.005;
    const std::vector<Change> changes{
        {"01-map", "02-fast-pass", kNewScreen},
        {"01-map", "04-map-passed-1", kNewMarker},
        {"04-map-passed-1", "04-map-passed-2", kNewMarker},
        {"04-map-passed-6", "05-level-7", kNewScreen},
        {"05-level-7", "06-level-7-last-block", kNewScreen},
        {"06-level-7-last-block", "07-level-complete", kNewScreen},
        {"07-level-complete", "08-level-8", kNewScreen},
        {"08-level-8", "09-pause", kNewScreen},
        {"09-pause", "10-map-home", kNewScreen},
    };
    for (const Change& change : changes) {
        EXPECT_GT(changedShare(images[change.before], images[change.after]), change.share)
            << change.before << " -> " << change.after;
    }
    // The video covers the whole window, dark from corner to corner.
    const engine::Image& video = images["03-video"];
    EXPECT_LT(meanLuminance(video), 40);
    for (const auto& [x, y] :
         {std::pair{2, 2}, std::pair{video.getWidth() - 3, video.getHeight() - 3}}) {
        EXPECT_LT((video.pixelAt(x, y) >> 24) & 0xff, 40u) << x << ", " << y;
    }

    // Popups dim what lies under them.
    for (const auto& [under, popup] : {std::pair{"01-map", "02-fast-pass"},
                                       std::pair{"06-level-7-last-block", "07-level-complete"},
                                       std::pair{"08-level-8", "09-pause"}}) {
        EXPECT_LT(meanLuminance(images[popup]), meanLuminance(images[under]) / 2) << popup;
    }

    // Just before the last tap every other block shows what the script decided: the taps
    // landed on the blocks they were meant for. Sampled off-centre, clear of the clue digits.
    const engine::Image& board = images["06-level-7-last-block"];
    const vantorelle::e2e::PlayLayout& play = targets->play;
    const float aside = -0.3f * play.blockPitch();
    int wrong = 0;
    for (int block = 0; block < targets->level.blockCount(); ++block) {
        const Vec2 centre = play.blockCentre(block);
        const Fill fill =
            fillOf(pixelAtPoint(board, screen, Vec2(centre.x + aside, centre.y + aside)));
        const bool black = targets->level.solution[static_cast<std::size_t>(block)];
        const Fill wanted = block == order.back() ? Fill::Blank
                            : black               ? Fill::Black
                                                  : Fill::Marked;
        if (fill != wanted && ++wrong <= 5) {
            ADD_FAILURE() << "block " << block << " (row " << block / targets->level.width
                          << ", column " << block % targets->level.width << ") shows "
                          << fillName(fill) << ", wanted " << fillName(wanted);
        }
    }
    EXPECT_EQ(wrong, 0);

    // The keys went through the real window's player: the block right of level 8's middle one
    // (where the cursor starts) is black, and only that one changed.
    {
        const vantorelle::puzzle::Level& next = targets->nextLevel;
        const int start = next.width * (next.height / 2) + next.width / 2;
        const float side = -0.3f * targets->nextPlay.blockPitch();
        auto fillAt = [&](const engine::Image& image, int block) {
            const Vec2 c = targets->nextPlay.blockCentre(block);
            return fillOf(pixelAtPoint(image, screen, Vec2(c.x + side, c.y + side)));
        };
        EXPECT_EQ(fillAt(images["08-level-8"], start + 1), Fill::Blank);
        EXPECT_EQ(fillAt(images["08-level-8-keys"], start + 1), Fill::Black);
        EXPECT_EQ(fillAt(images["08-level-8-keys"], start), Fill::Blank);
    }

    // The progress store the run left, read as the game reads it: levels 1 to 6 fast-passed
    // (time 0), level 7 played in some seconds, all seven waiting for the unreachable server.
    const auto deviceId = vantorelle::desktop::loadOrCreateDeviceId(data, &error);
    ASSERT_TRUE(deviceId) << error;
    vantorelle::InfoUtils::setDeviceIdSource([id = *deviceId] { return id; });
    engine::FileUtils::getInstance()->setWritablePath(data.string());
    const vantorelle::LevelInfo* progress = vantorelle::LevelInfo::getInstance();
    ASSERT_EQ(progress->getPassedNum(), std::size_t(kPlayedLevel + 1))
        << "the run went astray: see the screenshots in " << shots;
    for (int i = 0; i < kFastPasses; ++i) {
        EXPECT_EQ(progress->getPassed()[static_cast<std::size_t>(i)], 0) << "level " << i + 1;
    }
    EXPECT_GT(progress->getPassed()[kPlayedLevel], 0);

    // Level 8 was left through pause and Home, saved with one check granted by a video, and its
    // time did not run while the video played.
    const std::string save = vantorelle::LevelInfo::getLevelInfo(kPlayedLevel + 1);
    std::vector<std::string> fields;
    for (std::size_t at = 0, bar = 0; bar != std::string::npos; at = bar + 1) {
        bar = save.find('|', at);
        fields.push_back(save.substr(at, bar == std::string::npos ? bar : bar - at));
    }
    ASSERT_EQ(fields.size(), 4u) << "level 8's save: '" << save << "'";
    EXPECT_EQ(fields[2], "1") << "the check was not granted";
    EXPECT_LT(std::stod(fields[1]), kVideoLengthSeconds) << "the video's time counted";
    EXPECT_EQ(progress->getPassedNeedSync().size(), std::size_t(kPlayedLevel + 1));
}

}  // namespace
