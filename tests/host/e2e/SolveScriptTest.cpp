// The script the kill tool plays, on the real executable: it solves the current level from the
// board its save left, takes Next on the level-complete popup into the following level and
// makes its first moves there, which the quit keeps.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "game/puzzle/Level.h"
#include "tests/host/desktop/ScratchDir.h"
#include "tests/host/e2e/ChildRun.h"
#include "tests/host/e2e/SessionRun.h"

namespace {

namespace fs = std::filesystem;

// Level 7 (index 6), past the course levels.
constexpr int kLevel = 6;
constexpr int kMovesInNext = 3;

std::optional<vantorelle::puzzle::Level> levelAt(int index) {
    std::ifstream levels(VANTORELLE_LEVELS_FILE);
    std::string line;
    for (int i = 0; i <= index && std::getline(levels, line); ++i) {
    }
    return vantorelle::puzzle::parseLevel(line);
}

TEST(SolveScriptTest, SolvesTheLevelFromItsSaveAndNextLeadsIntoTheFollowingOne) {
    const auto level = levelAt(kLevel);
    ASSERT_TRUE(level);
    const int middle = level->width * (level->height / 2) + level->width / 2;
    // A fresh board, and one whose middle block a save left white (two taps).
    const std::vector<std::vector<std::string>> saves = {
        {},
        {std::to_string(middle) + ",0,1|", std::to_string(middle) + ",1,2|"},
    };
    vantorelle::test::ScratchDir scratch;
    for (std::size_t i = 0; i < saves.size(); ++i) {
        SCOPED_TRACE(i);
        const fs::path run = scratch.path() / std::to_string(i);
        const fs::path data = run / "data";
        fs::create_directories(run / "shots");
        std::string error;
        ASSERT_TRUE(vantorelle::e2e::seedPasses(data, kLevel, 30, &error)) << error;
        std::vector<int> board;
        if (!saves[i].empty()) {
            ASSERT_TRUE(vantorelle::e2e::seedSave(data, kLevel, "6|3.000000|0|0", saves[i], &error))
                << error;
            board.assign(static_cast<std::size_t>(level->blockCount()), 0);
            board[static_cast<std::size_t>(middle)] = 2;
        }
        const auto script = vantorelle::e2e::solveScript(VANTORELLE_RES_DIR, VANTORELLE_LEVELS_FILE,
                                                         kLevel, board, kMovesInNext, &error);
        ASSERT_TRUE(script) << error;
        std::ofstream(run / "script.txt") << *script;
        const auto result = vantorelle::e2e::runChild(
            vantorelle::e2e::sessionArguments(VANTORELLE_DESKTOP_EXE, VANTORELLE_RES_DIR, data,
                                              run / "script.txt", run / "shots"),
            run, std::chrono::seconds(120));
        ASSERT_EQ(result.code, 0) << result.err;

        const auto passed = vantorelle::e2e::readProgress(data, kLevel + 1, &error);
        ASSERT_TRUE(passed) << error;
        EXPECT_EQ(passed->passed.size(), std::size_t(kLevel + 1)) << "the level was not solved";
        EXPECT_EQ(passed->saveHeader.rfind("7|", 0), 0u) << "Next did not open level 8";
        EXPECT_EQ(passed->savedMoves, std::size_t(kMovesInNext));
        EXPECT_TRUE(fs::exists(run / "shots" / "next.png"));
    }
}

}  // namespace
