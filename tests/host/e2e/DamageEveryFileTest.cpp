// Every file a session leaves in the data folder, damaged in each way in turn, and then the
// real program run again: it opens the map and the level in progress and quits. The passes and
// the level written before must be what that run found and left. The table of outcomes goes to
// the test's output.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/host/desktop/ScratchDir.h"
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

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

struct Damage {
    const char* name;
    void (*apply)(const fs::path& path);
};

const Damage kDamage[] = {
    {"half", [](const fs::path& path) { fs::resize_file(path, fs::file_size(path) / 2); }},
    {"empty", [](const fs::path& path) { writeFile(path, ""); }},
    {"flipped byte",
     [](const fs::path& path) {
         std::string bytes = readFile(path);
         bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x20);
         writeFile(path, bytes);
     }},
    {"junk",
     [](const fs::path& path) {
         writeFile(path,
                   "\x7f"
                   "ELF and other junk");
     }},
    {"deleted", [](const fs::path& path) { fs::remove(path); }},
};

class DamageEveryFileTest : public ::testing::Test {
protected:
    vantorelle::test::ScratchDir scratch_;
    const fs::path dir_ = scratch_.path();

    // Runs the program on `data` with the script that opens the level in progress and quits.
    std::unique_ptr<Child> start(const fs::path& run, const std::string& script) {
        fs::create_directories(run / "shots");
        std::ofstream(run / "script.txt") << script;
        return std::make_unique<Child>(
            vantorelle::e2e::sessionArguments(VANTORELLE_DESKTOP_EXE, VANTORELLE_RES_DIR,
                                              run / "data", run / "script.txt", run / "shots"),
            run);
    }
};

TEST_F(DamageEveryFileTest, NoDamageToOneFileLosesThePassesOrTheLevelInProgress) {
    std::string error;
    const auto script = vantorelle::e2e::playScript(VANTORELLE_RES_DIR, VANTORELLE_LEVELS_FILE,
                                                    kLevel, 0, "quit\n", &error);
    ASSERT_TRUE(script) << error;

    // A folder as a session leaves it: the progress, then one real run over it.
    const fs::path seeded = dir_ / "seeded";
    ASSERT_TRUE(vantorelle::e2e::seedPasses(seeded / "data", kLevel, kTime, &error)) << error;
    ASSERT_TRUE(vantorelle::e2e::seedSave(seeded / "data", kLevel, kHeader, {"3,0,1|"}, &error))
        << error;
    ASSERT_TRUE(vantorelle::e2e::seedInfoString(seeded / "data", "Player", kCoinKey, "35", &error))
        << error;
    ASSERT_TRUE(vantorelle::e2e::seedInfoString(seeded / "data", "Base", kPromptKey, "3", &error))
        << error;
    {
        auto child = start(seeded, *script);
        ASSERT_TRUE(child->started());
        ASSERT_EQ(child->wait(kLimit), 0) << child->err();
    }
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator(seeded / "data")) {
        files.insert(entry.path().filename().string());
    }
    ASSERT_GE(files.size(), 10u) << "the session left too few files";

    std::printf("%-32s %-13s %-7s %-18s %s\n", "file", "damage", "passes", "level in progress",
                "coins, prompt");
    int row = 0;
    for (const std::string& file : files) {
        // The five damages of one file run side by side.
        std::vector<fs::path> runs;
        std::vector<std::unique_ptr<Child>> children;
        for (const Damage& damage : kDamage) {
            const fs::path run = dir_ / std::to_string(row++);
            fs::create_directories(run);
            fs::copy(seeded / "data", run / "data", fs::copy_options::recursive);
            damage.apply(run / "data" / file);
            runs.push_back(run);
            children.push_back(start(run, *script));
        }
        for (std::size_t i = 0; i < children.size(); ++i) {
            SCOPED_TRACE(file + ": " + kDamage[i].name);
            ASSERT_TRUE(children[i]->started());
            ASSERT_EQ(children[i]->wait(kLimit), 0) << children[i]->err();
            const auto progress = vantorelle::e2e::readProgress(runs[i] / "data", kLevel, &error);
            ASSERT_TRUE(progress) << error;
            const bool passes = progress->passed == std::vector<long>(kLevel, kTime);
            // The run opened the level from its save and saved it again on leaving.
            const bool level = progress->saveHeader.rfind("6|", 0) == 0 &&
                               progress->saveHeader != kHeader && progress->savedMoves == 1;
            const bool others =
                vantorelle::e2e::readInfoString(runs[i] / "data", "Player", kCoinKey) == "35" &&
                vantorelle::e2e::readInfoString(runs[i] / "data", "Base", kPromptKey) == "3";
            std::printf("%-32s %-13s %-7s %-18s %s\n", file.c_str(), kDamage[i].name,
                        passes ? "kept" : "LOST", level ? "kept" : "LOST",
                        others ? "kept" : "LOST");
            EXPECT_TRUE(passes);
            EXPECT_TRUE(others);
            EXPECT_TRUE(level) << progress->saveHeader << ", " << progress->savedMoves << " moves";
        }
        std::fflush(stdout);
    }
}

}  // namespace
