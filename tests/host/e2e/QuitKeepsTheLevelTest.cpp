// However the desktop program ends, the level under way is kept: a script's quit, SIGTERM,
// SIGINT and the frame limit all run the same sequence as going to the background first, and
// a SIGKILL finds the level saved moments before.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/host/desktop/ScratchDir.h"
#include "tests/host/e2e/SessionRun.h"

namespace {

namespace fs = std::filesystem;
using vantorelle::e2e::Child;

// Level 7 (index 6), past the course levels, which keep no save or start presolved.
constexpr int kLevel = 6;
constexpr int kMoves = 5;
constexpr std::chrono::seconds kLimit{60};

class QuitKeepsTheLevelTest : public ::testing::Test {
protected:
    vantorelle::test::ScratchDir scratch_;
    const fs::path dir_ = scratch_.path();
};

TEST_F(QuitKeepsTheLevelTest, EveryWayOfEndingSavesTheLevelInProgress) {
    struct Case {
        const char* name;
        const char* tail;
        int signal;  // sent once the moves are made; 0: none
        const char* extraArgument;
    };
    const Case kCases[] = {
        {"the script's quit", "quit\n", 0, nullptr},
        {"SIGTERM", "wait 600\n", SIGTERM, nullptr},
        {"SIGINT", "wait 600\n", SIGINT, nullptr},
        {"the frame limit", "wait 600\n", 0, "--frames"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const fs::path run = dir_ / std::to_string(&c - kCases);
        const fs::path data = run / "data";
        const fs::path shots = run / "shots";
        fs::create_directories(shots);
        std::string error;
        ASSERT_TRUE(vantorelle::e2e::seedPasses(data, kLevel, 30, &error)) << error;
        const auto script = vantorelle::e2e::playScript(VANTORELLE_RES_DIR, VANTORELLE_LEVELS_FILE,
                                                        kLevel, kMoves, c.tail, &error);
        ASSERT_TRUE(script) << error;
        std::ofstream(run / "script.txt") << *script;

        auto arguments = vantorelle::e2e::sessionArguments(
            VANTORELLE_DESKTOP_EXE, VANTORELLE_RES_DIR, data, run / "script.txt", shots);
        if (c.extraArgument) {
            // 2.5 s of game time: past the moves (about 1.9 s), long before the wait ends.
            arguments.insert(arguments.end(), {c.extraArgument, "150"});
        }
        Child child(arguments, run);
        ASSERT_TRUE(child.started());
        if (c.signal) {
            const auto deadline = std::chrono::steady_clock::now() + kLimit;
            while (!fs::exists(shots / "ready.png") &&
                   std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            ASSERT_TRUE(fs::exists(shots / "ready.png")) << child.err();
            child.signal(c.signal);
        }
        ASSERT_EQ(child.wait(kLimit), 0) << child.err();

        const auto progress = vantorelle::e2e::readProgress(data, kLevel, &error);
        ASSERT_TRUE(progress) << error;
        EXPECT_EQ(progress->passed.size(), std::size_t(kLevel));
        EXPECT_EQ(progress->saveHeader.rfind("6|", 0), 0u) << progress->saveHeader;
        EXPECT_EQ(progress->savedMoves, std::size_t(kMoves)) << child.err();
    }
}

}  // namespace

namespace {

// A kill gives the program no chance to save: what it finds on disk must already hold the
// moves and nearly all of the play time.
TEST_F(QuitKeepsTheLevelTest, AKillInsideTheLevelLosesOnlyTheLastMoments) {
    const fs::path data = dir_ / "data";
    const fs::path shots = dir_ / "shots";
    fs::create_directories(shots);
    std::string error;
    ASSERT_TRUE(vantorelle::e2e::seedPasses(data, kLevel, 30, &error)) << error;
    // Five seconds of play after the moves, then the screenshot; the kill follows it.
    const auto script =
        vantorelle::e2e::playScript(VANTORELLE_RES_DIR, VANTORELLE_LEVELS_FILE, kLevel, kMoves,
                                    "wait 5\nscreenshot played\nwait 600\n", &error);
    ASSERT_TRUE(script) << error;
    std::ofstream(dir_ / "script.txt") << *script;

    Child child(vantorelle::e2e::sessionArguments(VANTORELLE_DESKTOP_EXE, VANTORELLE_RES_DIR, data,
                                                  dir_ / "script.txt", shots),
                dir_);
    ASSERT_TRUE(child.started());
    const auto deadline = std::chrono::steady_clock::now() + kLimit;
    while (!fs::exists(shots / "played.png") && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(fs::exists(shots / "played.png")) << child.err();
    child.signal(SIGKILL);
    child.wait(kLimit);

    const auto progress = vantorelle::e2e::readProgress(data, kLevel, &error);
    ASSERT_TRUE(progress) << error;
    EXPECT_EQ(progress->savedMoves, std::size_t(kMoves));
    ASSERT_EQ(progress->saveHeader.rfind("6|", 0), 0u) << progress->saveHeader;
    // At least the five seconds after the moves, less the interval between time saves.
    const float elapsed = std::stof(progress->saveHeader.substr(2));
    EXPECT_GE(elapsed, 5.0f - 2.0f) << progress->saveHeader;
}

}  // namespace
