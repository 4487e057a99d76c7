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
#include "game/puzzle/Rules.h"
#include "game/puzzle/SaveText.h"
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

// The program ends right after the solving tap, before the popup records the pass: the solved
// board is on disk, and the next run opens the level solved, passes it and leads on.
TEST(SolveScriptTest, AnEndBeforeThePassKeepsTheSolvedBoardAndTheNextRunPassesTheLevel) {
    const auto level = levelAt(kLevel);
    ASSERT_TRUE(level);
    vantorelle::test::ScratchDir scratch;
    const fs::path data = scratch.path() / "data";
    fs::create_directories(scratch.path() / "shots");
    std::string error;
    ASSERT_TRUE(vantorelle::e2e::seedPasses(data, kLevel, 30, &error)) << error;
    auto run = [&](const std::string& script) {
        std::ofstream(scratch.path() / "script.txt") << script;
        return vantorelle::e2e::runChild(
            vantorelle::e2e::sessionArguments(VANTORELLE_DESKTOP_EXE, VANTORELLE_RES_DIR, data,
                                              scratch.path() / "script.txt",
                                              scratch.path() / "shots"),
            scratch.path(), std::chrono::seconds(120));
    };

    const auto whole = vantorelle::e2e::solveScript(VANTORELLE_RES_DIR, VANTORELLE_LEVELS_FILE,
                                                    kLevel, {}, kMovesInNext, &error);
    ASSERT_TRUE(whole) << error;
    // Up to the wait for the completion, then the end (which writes nothing more for a solved
    // level, as a kill would not).
    const std::size_t completion = whole->find("\nwait 2\n");
    ASSERT_NE(completion, std::string::npos);
    auto result = run(whole->substr(0, completion + 1) + "quit\n");
    ASSERT_EQ(result.code, 0) << result.err;
    auto progress = vantorelle::e2e::readProgress(data, kLevel, &error);
    ASSERT_TRUE(progress) << error;
    EXPECT_EQ(progress->passed.size(), std::size_t(kLevel)) << "the pass came before the end";
    ASSERT_EQ(progress->saveHeader.rfind("6|", 0), 0u) << "the solved level has no save";
    const auto board =
        vantorelle::puzzle::boardAfterMoves(progress->savedMoveTexts, level->blockCount());
    ASSERT_TRUE(board);
    EXPECT_TRUE(vantorelle::puzzle::isSolved(*board, level->solution));

    // From the solved board nothing is left to tap: the level completes as it opens.
    const auto next = vantorelle::e2e::solveScript(VANTORELLE_RES_DIR, VANTORELLE_LEVELS_FILE,
                                                   kLevel, *board, kMovesInNext, &error);
    ASSERT_TRUE(next) << error;
    result = run(*next);
    ASSERT_EQ(result.code, 0) << result.err;
    progress = vantorelle::e2e::readProgress(data, kLevel, &error);
    ASSERT_TRUE(progress) << error;
    EXPECT_EQ(progress->passed.size(), std::size_t(kLevel + 1)) << "the level was not passed";
    EXPECT_EQ(progress->saveHeader, "") << "the passed level kept its save";
    const auto following = vantorelle::e2e::readProgress(data, kLevel + 1, &error);
    ASSERT_TRUE(following) << error;
    EXPECT_EQ(following->saveHeader.rfind("7|", 0), 0u) << "Next did not open level 8";
    EXPECT_EQ(following->savedMoves, std::size_t(kMovesInNext));
}

}  // namespace
