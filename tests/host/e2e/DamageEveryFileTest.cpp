// Every file a session leaves in the data folder, damaged in each way in turn, and then the
// real program run again: it opens the map and the level in progress and quits. The passes,
// the level, the coins and the prompt state written before must be what that run found and
// left. The table of outcomes goes to the test's output (lines starting "table:").

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/host/desktop/ScratchDir.h"
#include "tests/host/e2e/FileDamage.h"
#include "tests/host/e2e/SessionRun.h"

namespace {

namespace fs = std::filesystem;
using vantorelle::e2e::Child;

// Level 7 (index 6), past the course levels, which keep no save or start presolved.
constexpr int kLevel = 6;
constexpr long kTime = 42;
constexpr const char* kHeader = "6|12.000000|0|0";
constexpr std::chrono::seconds kLimit{90};
// The coin balance ("Player") and the rate prompt's state ("Base"), which a run without a
// server or a prompt keeps as they are.
constexpr const char* kCoinKey = "C85E45E6-7AD1-4F07-B3EE-2EF57E32FFD5";
constexpr const char* kPromptKey = "B5AE3C23-D36F-43BA-8BA4-4151C4D9CDFF";

using vantorelle::e2e::Damage;
using vantorelle::e2e::readFile;
using vantorelle::e2e::writeFile;

const Damage kDamage[] = {
    {"half", vantorelle::e2e::halveFile},
    {"empty", vantorelle::e2e::emptyFile},
    {"flipped byte",
     [](const fs::path& path) {
         std::string bytes = readFile(path);
         bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x20);
         writeFile(path, bytes);
     }},
    {"junk", vantorelle::e2e::junkFile},
    {"deleted", vantorelle::e2e::deleteFile},
};

// The files a session leaves in its data folder (checked below, so that a new one joins the
// table).
const char* const kFiles[] = {
    "ZuvozeInfoBase.copy.plist",
    "ZuvozeInfoBase.plist",
    "ZuvozeInfoPassed.copy.plist",
    "ZuvozeInfoPassed.plist",
    "ZuvozeInfoPlayer.plist",
    "ZuvozeInfoPlayer.copy.plist",
    "ZuvozeInfoSave.copy.plist",
    "ZuvozeInfoSave.plist",
    "ZuvozeInfoSync.copy.plist",
    "ZuvozeInfoSync.plist",
    "data.bin",
    "data.bin.stamp",
    "mobile-id",
    "mobile-id.copy",
    "store.copy.plist",
    "store.plist",
};

// Runs the program on the data folder of `run` with `script` in the background.
std::unique_ptr<Child> start(const fs::path& run, const std::string& script) {
    fs::create_directories(run / "shots");
    std::ofstream(run / "script.txt") << script;
    return std::make_unique<Child>(
        vantorelle::e2e::sessionArguments(VANTORELLE_DESKTOP_EXE, VANTORELLE_RES_DIR, run / "data",
                                          run / "script.txt", run / "shots"),
        run);
}

class DamageEveryFileTest : public ::testing::TestWithParam<const char*> {
protected:
    // A folder as a session leaves it, made once per test program: the progress, then one
    // real run over it that opens the level in progress and quits.
    static void SetUpTestSuite() {
        scratch_ = new vantorelle::test::ScratchDir();
        std::string error;
        script_ = vantorelle::e2e::playScript(VANTORELLE_RES_DIR, VANTORELLE_LEVELS_FILE, kLevel, 0,
                                              "quit\n", &error)
                      .value_or("");
        const fs::path data = seeded() / "data";
        if (script_.empty() || !vantorelle::e2e::seedPasses(data, kLevel, kTime, &error) ||
            !vantorelle::e2e::seedSave(data, kLevel, kHeader, {"3,0,1|"}, &error) ||
            !vantorelle::e2e::seedInfoString(data, "Player", kCoinKey, "35", &error) ||
            !vantorelle::e2e::seedInfoString(data, "Base", kPromptKey, "3", &error)) {
            seedError_ = error;
            return;
        }
        auto child = start(seeded(), script_);
        if (!child->started() || child->wait(kLimit) != 0) {
            seedError_ = "the session did not end well: " + child->err();
        }
    }
    static void TearDownTestSuite() {
        delete scratch_;
        scratch_ = nullptr;
    }
    void SetUp() override { ASSERT_EQ(seedError_, ""); }

    static fs::path seeded() { return scratch_->path() / "seeded"; }
    static fs::path runFolder(const std::string& name) { return scratch_->path() / name; }

    static vantorelle::test::ScratchDir* scratch_;
    static std::string script_;
    static std::string seedError_;
};

vantorelle::test::ScratchDir* DamageEveryFileTest::scratch_ = nullptr;
std::string DamageEveryFileTest::script_;
std::string DamageEveryFileTest::seedError_;

TEST_F(DamageEveryFileTest, TheTableHoldsEveryFileOfTheFolder) {
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator(seeded() / "data")) {
        files.insert(entry.path().filename().string());
    }
    EXPECT_EQ(files, std::set<std::string>(std::begin(kFiles), std::end(kFiles)));
}

// The five damages of one file run side by side.
TEST_P(DamageEveryFileTest, NoDamageToTheFileLosesTheProgress) {
    const std::string file = GetParam();
    ASSERT_TRUE(fs::exists(seeded() / "data" / file));
    std::vector<fs::path> runs;
    std::vector<std::unique_ptr<Child>> children;
    for (const Damage& damage : kDamage) {
        const fs::path run = runFolder(file + "-" + std::to_string(&damage - kDamage));
        fs::create_directories(run);
        fs::copy(seeded() / "data", run / "data", fs::copy_options::recursive);
        damage.apply(run / "data" / file);
        runs.push_back(run);
        children.push_back(start(run, script_));
    }
    for (std::size_t i = 0; i < children.size(); ++i) {
        SCOPED_TRACE(file + ": " + kDamage[i].name);
        ASSERT_TRUE(children[i]->started());
        ASSERT_EQ(children[i]->wait(kLimit), 0) << children[i]->err();
        std::string error;
        const auto progress = vantorelle::e2e::readProgress(runs[i] / "data", kLevel, &error);
        ASSERT_TRUE(progress) << error;
        const bool passes = progress->passed == std::vector<long>(kLevel, kTime);
        // The run opened the level from its save and saved it again on leaving.
        const bool level = progress->saveHeader.rfind("6|", 0) == 0 &&
                           progress->saveHeader != kHeader && progress->savedMoves == 1;
        const bool others =
            vantorelle::e2e::readInfoString(runs[i] / "data", "Player", kCoinKey) == "35" &&
            vantorelle::e2e::readInfoString(runs[i] / "data", "Base", kPromptKey) == "3";
        std::printf("table: %-28s %-13s passes %-5s level in progress %-5s coins, prompt %s\n",
                    file.c_str(), kDamage[i].name, passes ? "kept" : "LOST",
                    level ? "kept" : "LOST", others ? "kept" : "LOST");
        EXPECT_TRUE(passes);
        EXPECT_TRUE(level) << progress->saveHeader << ", " << progress->savedMoves << " moves";
        EXPECT_TRUE(others);
    }
    std::fflush(stdout);
}

INSTANTIATE_TEST_SUITE_P(Files, DamageEveryFileTest, ::testing::ValuesIn(kFiles),
                         [](const auto& testInfo) {
                             std::string name;
                             for (const char c : std::string(testInfo.param)) {
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

}  // namespace
