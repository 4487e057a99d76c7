/*
 * Plays a level in a real scene, leaves it, drops the stores and opens it again, so that what
 * comes back must have been on disk. Other tests write a header and a list of encrypted moves
 * through LevelInfo first and check what opening the scene makes of them. The header carries the
 * level, time and counters, while the moves carry the board and the history; a bad header discards
 * both, but a bad move discards only the moves. The last tests cover the pause and the saves made
 * while the level stays open.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Variant.h"
#include "engine/drawing/Label.h"
#include "engine/ui/ControlButton.h"
#include "game/common/CommonUtils.h"
#include "game/puzzle/PresolvedBlocks.h"
#include "game/ui/PopupLayer.h"
#include "tests/game/play/PlayFixture.h"

namespace play_test {
namespace {

using vantorelle::CommonUtils;
using vantorelle::LevelInfo;

// Builds a record in the form the scene saves: one encrypted text per move, with an empty move
// left as an empty, unencrypted text.
engine::Variant recordOf(const std::vector<std::string>& moves) {
    engine::VariantVector vector;
    for (const std::string& move : moves) {
        vector.emplace_back(move.empty() ? std::string() : CommonUtils::encrypt(move.c_str()));
    }
    return engine::Variant(std::move(vector));
}

// The plain level used throughout has index 6, which is why its headers start with "6|", and a
// board of 10 x 10 blocks.
class SaveTest : public PlayTest {
protected:
    void TearDown() override {
        // The factory is static and may hold a lambda that refers to a local of the finished test,
        // so it is cleared before the base class tears down.
        GameScene::setPausePopupFactory({});
        PlayTest::TearDown();
    }

    // Leaves the scene and starts a new run of the program.
    void leaveAndRestart() {
        // Leaving comes first because it is what writes the save; dropping the stores then forces
        // the next read to go to disk.
        leave();
        dropStores();
    }
    void undo() { scene_->getUndoButton()->sendActions(engine::Control::EventType::TouchUpInside); }
    std::string infoFile(const char* name) const { return dir_ + "ZuvozeInfo" + name + ".plist"; }
};

TEST_F(SaveTest, LeavingWithAnUndoneMoveRestoresEveryMoveAndTheTime) {
    open(kPlainLevel);
    scene_->blockChange({1}, 1, true);
    scene_->blockChange({2, 3}, 2, true);
    scene_->blockChange({4}, 1, true);
    scene_->blockChange({5}, 1, true);
    // Undo steps back over the move on block 5 but keeps it in the history, so four moves are
    // still there to save.
    undo();
    driver_->advance(2.5);
    const float elapsed = scene_->getElapsed();
    scene_->onCompleted(0, GameScene::kVideoCheck);
    leaveAndRestart();

    EXPECT_EQ(LevelInfo::getLevelInfo(kPlainLevel).substr(0, 2), "6|");
    open(kPlainLevel);
    // Opening the scene runs the clock for a moment, hence the tolerance of two frames.
    EXPECT_NEAR(scene_->getElapsed(), elapsed, 2 * driver_->frameInterval());
    EXPECT_EQ(scene_->getChecksUsed(), 1);
    EXPECT_EQ(scene_->getHistory().size(), 4u);
    // The position is not saved: all four moves count as made after loading, so undo is enabled
    // and redo is not.
    EXPECT_EQ(scene_->getHistoryPosition(), 4);
    EXPECT_TRUE(scene_->getUndoButton()->isEnabled());
    EXPECT_FALSE(scene_->getRedoButton()->isEnabled());
    // The undone move is applied again with the others.
    const std::vector<int> s = states();
    EXPECT_EQ((std::vector<int>{s[1], s[2], s[3], s[4], s[5]}), (std::vector<int>{1, 2, 2, 1, 1}));
    EXPECT_EQ(scene_->getHistory()[1], (GameScene::Move{{2, 0, 2}, {3, 0, 2}}));
    EXPECT_EQ(scene_->getTimeLabel()->getString(), "00:00:02");
    EXPECT_TRUE(scene_->isTimeRunning());
}

TEST_F(SaveTest, TheSaveHoldsTheHeaderAndOneEncryptedTextPerMove) {
    open(kPlainLevel);
    scene_->blockChange({7}, 1, true);
    // A change that touches no block still counts as a move when it is recorded, and takes its
    // place in the saved list.
    scene_->blockChange({}, 2, true);
    scene_->save();
    const std::string header = LevelInfo::getLevelInfo(kPlainLevel);
    EXPECT_EQ(header.substr(header.size() - 4), "|0|0");
    const engine::Variant record = LevelInfo::getLevelRecord(kPlainLevel);
    ASSERT_EQ(record.getType(), engine::Variant::Type::Vector);
    ASSERT_EQ(record.asVector().size(), 2u);
    EXPECT_EQ(CommonUtils::decrypt(record.asVector()[0].asString().c_str()), "7,0,1|");
    EXPECT_EQ(record.asVector()[1].asString(), "");
}

TEST_F(SaveTest, LevelZeroIsNeverSaved) {
    open(0);
    tapCursor();
    driver_->sendCustomEvent(GameScene::kBackgroundEvent);
    leave();
    EXPECT_EQ(LevelInfo::getLevelInfo(0), "");
    EXPECT_TRUE(LevelInfo::getLevelRecord(0).isNull());
}

TEST_F(SaveTest, TheBackgroundEventSavesAlsoWhilePaused) {
    open(kPlainLevel);
    scene_->blockChange({9}, 1, true);
    scene_->getPauseButton()->sendActions(engine::Control::EventType::TouchUpInside);
    driver_->sendCustomEvent(GameScene::kBackgroundEvent);
    EXPECT_NE(LevelInfo::getLevelInfo(kPlainLevel), "");
    EXPECT_EQ(LevelInfo::getLevelRecord(kPlainLevel).asVector().size(), 1u);
}

TEST_F(SaveTest, AnUnreadableRecordKeepsTimeAndCountersButNoMove) {
    // Each record starts with a good move, which shows that one bad move drops the whole list
    // instead of restoring the part before it.
    const std::vector<std::vector<std::string>> kBadRecords = {
        {"1,0,1|", "100,0,1|"},  // block 100 is off the 10 x 10 board
        {"1,0,1|", "2,0,3|"},    // no state 3
        {"1,0,1|", "2,0|"},
        {"1,0,1|", "x"},
    };
    for (const auto& moves : kBadRecords) {
        SCOPED_TRACE(moves.back());
        LevelInfo::saveLevelInfo(kPlainLevel, "6|61.250000|2|1", recordOf(moves));
        open(kPlainLevel);
        // Opening advances the clock by one frame, so the saved 61.25 s show up with exactly that
        // added.
        EXPECT_FLOAT_EQ(scene_->getElapsed(), 61.25f + float(driver_->frameInterval()));
        EXPECT_EQ(scene_->getChecksUsed(), 2);
        EXPECT_EQ(scene_->getHintsUsed(), 1);
        EXPECT_TRUE(scene_->getHistory().empty());
        EXPECT_EQ(scene_->getBlockState(1), 0);
        EXPECT_FALSE(scene_->getUndoButton()->isEnabled());
    }
    // A stored text that is not an encrypted one.
    engine::VariantVector raw{engine::Variant(std::string("not-encrypted"))};
    LevelInfo::saveLevelInfo(kPlainLevel, "6|1.000000|0|0", engine::Variant(raw));
    open(kPlainLevel);
    EXPECT_TRUE(scene_->getHistory().empty());
}

TEST_F(SaveTest, AnAbsurdTimeShowsCappedInsteadOfOverflowing) {
    LevelInfo::saveLevelInfo(kPlainLevel, "6|1e30|0|0", recordOf({"1,0,1|"}));
    open(kPlainLevel);
    // The label stops at 1e12 seconds: 277777777 h are 999999997200 s, and 46 min 40 s add the
    // missing 2800.
    EXPECT_EQ(scene_->getTimeLabel()->getString(), "277777777:46:40");
    EXPECT_EQ(scene_->getBlockState(1), 1);
}

// Counters never go negative: a check and a hint granted at the top of the range keep it, and
// the save written after them reads back.
TEST_F(SaveTest, CountersAtTheirTopStayThereAndTheSaveStillReadsBack) {
    // 2147483647 is the largest int. A wrap to a negative value would make the next header
    // unreadable, as the parser refuses negative counters, and the time and the moves would be
    // lost with it.
    LevelInfo::saveLevelInfo(kPlainLevel, "6|1.000000|2147483647|2147483647", recordOf({}));
    open(kPlainLevel);
    ASSERT_EQ(scene_->getChecksUsed(), 2147483647);
    scene_->onCompleted(0, 2);
    scene_->onCompleted(0, 1);
    EXPECT_EQ(scene_->getChecksUsed(), 2147483647);
    EXPECT_EQ(scene_->getHintsUsed(), 2147483647);
    leaveAndRestart();
    open(kPlainLevel);
    EXPECT_EQ(scene_->getChecksUsed(), 2147483647);
    EXPECT_EQ(scene_->getHintsUsed(), 2147483647);
}

TEST_F(SaveTest, AHeaderOfAnotherLevelOrUnreadableStartsFresh) {
    // In turn: the header of level 7, a decimal comma in the time, and a missing fourth field. The
    // good move saved beside each must not be applied either.
    for (const char* header : {"7|30.000000|0|0", "6|30,5|0|0", "6|30.000000|0"}) {
        SCOPED_TRACE(header);
        LevelInfo::saveLevelInfo(kPlainLevel, header, recordOf({"1,0,1|"}));
        open(kPlainLevel);
        EXPECT_LT(scene_->getElapsed(), 1);
        EXPECT_TRUE(scene_->getHistory().empty());
    }
}

TEST_F(SaveTest, AZeroTimeStillRestoresTheMovesAndAnEmptyHistoryNone) {
    // A time of zero must not be taken for "no save": the two moves, one of them empty, still come
    // back.
    LevelInfo::saveLevelInfo(kPlainLevel, "6|0.000000|0|0", recordOf({"1,0,1|", ""}));
    open(kPlainLevel);
    EXPECT_EQ(scene_->getHistory().size(), 2u);
    EXPECT_EQ(scene_->getBlockState(1), 1);

    LevelInfo::saveLevelInfo(kPlainLevel, "6|5.000000|0|0", recordOf({}));
    open(kPlainLevel);
    EXPECT_TRUE(scene_->getHistory().empty());
    EXPECT_FALSE(scene_->getUndoButton()->isEnabled());
}

TEST_F(SaveTest, AFailedWriteKeepsTheGameAndTheNextSaveCarriesIt) {
    open(kPlainLevel);
    scene_->blockChange({1}, 1, true);
    scene_->save();
    // A directory where the file goes: the next write fails.
    std::filesystem::remove(infoFile("Save"));
    std::filesystem::create_directory(infoFile("Save"));
    scene_->blockChange({2}, 2, true);
    scene_->save();
    // The scene plays on from its own memory, so the failed write costs neither the move nor the
    // block's state.
    EXPECT_EQ(scene_->getHistory().size(), 2u);
    EXPECT_EQ(scene_->getBlockState(2), 2);
    // Removes the empty directory, so the save made on leaving can write the file again with both
    // moves.
    std::filesystem::remove(infoFile("Save"));
    leaveAndRestart();
    open(kPlainLevel);
    EXPECT_EQ(scene_->getHistory().size(), 2u);
    EXPECT_EQ(scene_->getBlockState(2), 2);
}

TEST_F(SaveTest, ASceneWithoutItsLevelKeepsTheSaveItCouldNotRestore) {
    // No level can be loaded for this index. Leaving must not replace the stored save with the
    // empty state of such a scene.
    LevelInfo::saveLevelInfo(5000, "5000|9.000000|0|0", recordOf({"0,0,1|"}));
    open(5000);
    leave();
    EXPECT_EQ(LevelInfo::getLevelInfo(5000), "5000|9.000000|0|0");
}

TEST_F(SaveTest, TheFirstRealLevelsStartPresolvedOverTheRestoredState) {
    // Level index 2: all but the listed blocks are solved; listed ones keep the saved state.
    const std::vector<int> presolved = vantorelle::puzzle::presolvedBlocks(2, 150);
    ASSERT_EQ(presolved.front(), 0);  // 0 is not listed, 1 is
    // One move sets blocks 0 and 1. Block 0 is presolved and ends as the solution says, whatever
    // was saved; block 1 is listed and keeps its 1.
    LevelInfo::saveLevelInfo(2, "2|3.000000|0|0", recordOf({"0,0,1|1,0,1|"}));
    open(2);
    const auto& solution = scene_->getSolution();
    for (int block : presolved) {
        // A true entry in the solution stands for black, state 1, and a false one for white, state
        // 2.
        EXPECT_EQ(scene_->getBlockState(block), solution[block] ? 1 : 2) << block;
    }
    EXPECT_EQ(scene_->getBlockState(1), 1);
    // Block 8 is listed and no move names it, so it stays blank.
    EXPECT_EQ(scene_->getBlockState(8), 0);
    EXPECT_EQ(scene_->getHistory().size(), 1u);
    EXPECT_TRUE(scene_->isTimeRunning());
}

TEST_F(SaveTest, PauseStopsTheTimeUntilThePopupCloses) {
    open(kPlainLevel);
    driver_->advance(1);
    EXPECT_TRUE(scene_->isTimeRunning());
    driver_->pressKey(engine::KeyCode::Back);
    EXPECT_FALSE(scene_->isTimeRunning());
    ASSERT_NE(driver_->find(vantorelle::PopupLayer::kPanelName), nullptr);
    const float paused = scene_->getElapsed();
    // Two seconds pass with the popup open, and the elapsed time must not move.
    driver_->advance(2);
    EXPECT_FLOAT_EQ(scene_->getElapsed(), paused);
    // The popup takes the back key and closes.
    driver_->pressKey(engine::KeyCode::Back);
    // The popup is gone from the scene only after one more frame.
    driver_->advanceFrames(1);
    EXPECT_EQ(driver_->find(vantorelle::PopupLayer::kPanelName), nullptr);
    EXPECT_TRUE(scene_->isTimeRunning());
    driver_->advance(1);
    // Time goes on from the paused value; the two seconds spent in the popup are not added later.
    EXPECT_GT(scene_->getElapsed(), paused + 0.9f);
}

TEST_F(SaveTest, ThePausePopupComesFromItsFactoryWhenOneIsSet) {
    int made = 0;
    // The lambda counts its calls in a local variable, so the factory must not outlive this test;
    // TearDown clears it.
    GameScene::setPausePopupFactory([&made](GameScene&) {
        ++made;
        return vantorelle::PopupLayer::create("custom", 558, true, false);
    });
    open(kPlainLevel);
    driver_->tap(std::string(GameScene::kPauseButtonName));
    EXPECT_EQ(made, 1);
    EXPECT_FALSE(scene_->isTimeRunning());
}

}  // namespace
}  // namespace play_test

namespace play_test {
namespace {

// What a kill of the program would find on disk while the level is still open: the moves
// made up to a moment ago and the play time up to a moment ago, none of it written on the
// path of the tap itself.
TEST_F(SaveTest, MovesAndPlayTimeReachTheDiskSoonWithoutLeaving) {
    // Drops the stores first, so the count comes from the file and not from memory. A record that
    // is no list counts as zero moves.
    const auto onDisk = [] {
        dropStores();
        const engine::Variant record = LevelInfo::getLevelRecord(kPlainLevel);
        return record.getType() == engine::Variant::Type::Vector ? record.asVector().size()
                                                                 : std::size_t{0};
    };
    const double frame = driver_->frameInterval();
    open(kPlainLevel);
    tapCursor();
    EXPECT_FALSE(std::filesystem::exists(infoFile("Save"))) << "written inside the tap";
    // Two frames of slack, because the save can only run on a frame after the delay has passed.
    driver_->advance(GameScene::kMoveSaveDelay + 2 * frame);
    EXPECT_EQ(onDisk(), 1u);

    // Moves without a pause: each one is on disk within the delay, the saves never put off.
    std::size_t made = 1;
    // A timer that started over with each move would never fire during a steady run of moves
    // spaced closer than the delay. From i = 10 on, each block gets the state it already has, and
    // that still counts as a move.
    for (int i = 0; i < 30; ++i) {
        scene_->blockChange({10 + i % 10}, 1 + i % 2, true);
        ++made;
        driver_->advance(0.1);
        // The moves that may be missing on disk: those made within one delay at 0.1 s apart, plus
        // two for rounding and frames.
        const std::size_t recent = static_cast<std::size_t>(GameScene::kMoveSaveDelay / 0.1) + 2;
        EXPECT_GE(onDisk() + recent, made) << "after move " << made;
    }

    // Play time without moves.
    driver_->advance(6);
    dropStores();
    const auto header =
        vantorelle::puzzle::parseSaveHeader(LevelInfo::getLevelInfo(kPlainLevel), kPlainLevel);
    ASSERT_TRUE(header);
    // Without moves the time is still saved at an interval, so the header may lag behind the scene
    // by one interval and two frames at most.
    EXPECT_GE(header->elapsed, scene_->getElapsed() - GameScene::kTimeSaveInterval - 2 * frame);
    // The first tap and the 30 moves of the loop make 31, and by now all of them are on disk.
    EXPECT_EQ(onDisk(), made);
}

}  // namespace
}  // namespace play_test
