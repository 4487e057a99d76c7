/*
 * Drives the LevelInfo singleton against real files in a temporary directory to pin down how
 * passes, unconfirmed passes and per-level saves are accepted, stored and recovered. Tests set up
 * state through LevelInfo's own calls, or beneath it through InfoUtils and raw bytes. Dropping the
 * stores makes the next access read from disk, so a check before a reload covers memory and the
 * same check after it covers the files. A counter fed by the sync hook shows when a pass asked for
 * an upload.
 */
#include "game/progress/LevelInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "StoreFixture.h"
#include "game/common/CommonUtils.h"
#include "game/progress/InfoUtils.h"

using engine::Variant;
using engine::VariantVector;
using vantorelle::CommonUtils;
using vantorelle::InfoUtils;
using vantorelle::LevelInfo;

namespace {

// An entry of the "Sync" info beside the list of unconfirmed passes, used to show that clearing
// the list leaves its neighbours alone.
constexpr const char* kStampKey = "FA31E03B-14EA-4FAE-A370-BCC94E5E2A90";

class LevelInfoTest : public progress_test::StoreTest {
protected:
    void SetUp() override {
        // The base goes first because it sets the directory and device the stores work with. The
        // hook captures this test object, and the base TearDown replaces it with an empty one
        // before the object is destroyed.
        StoreTest::SetUp();
        LevelInfo::setSyncInfoHook([this] { ++syncRequests_; });
    }

    static LevelInfo* progress() { return LevelInfo::getInstance(); }
    // Simulates a restart. Pointers obtained earlier must not be used afterwards, so tests take
    // the returned one or call progress() again.
    static LevelInfo* reloaded() {
        dropStores();
        return LevelInfo::getInstance();
    }

    // The decrypted texts of a stored list.
    static std::vector<std::string> storedTexts(const char* info, const char* key) {
        std::vector<std::string> texts;
        const Variant list = InfoUtils::getInstance()->valueForKey(info, key);
        for (const Variant& element : list.asVector()) {
            texts.push_back(CommonUtils::decrypt(element.asString().c_str()));
        }
        return texts;
    }

    // Each text is encrypted on its own, so one damaged element can sit among good ones. Comparing
    // a stored list with a newly built one relies on encrypt giving the same output for the same
    // text.
    static Variant encryptedList(const std::vector<std::string>& texts) {
        VariantVector list;
        for (const auto& text : texts) {
            list.emplace_back(CommonUtils::encrypt(text.c_str()));
        }
        return Variant(list);
    }

    // wipe() does not reset this, so a test that loops over cases has to set it to zero itself.
    int syncRequests_ = 0;
};

using Times = std::vector<long>;
using Pending = std::map<int, long>;

}  // namespace

TEST_F(LevelInfoTest, AFreshInstallRecordsTheFirstPass) {
    EXPECT_EQ(progress()->getPassedNum(), 0u);
    EXPECT_EQ(progress()->getMaxLevel(), 1138);

    // A result of 0 means there was no earlier time. The stored form is level, bar, time, so this
    // pass becomes "0|80" in both lists.
    EXPECT_EQ(progress()->pass(0, 80), 0);
    EXPECT_EQ(progress()->getPassed(), Times{80});
    EXPECT_EQ(progress()->getPassedNeedSync(), (Pending{{0, 80}}));
    EXPECT_EQ(syncRequests_, 1);
    EXPECT_EQ(storedTexts("Passed", LevelInfo::kPassedKey), std::vector<std::string>{"0|80"});
    EXPECT_EQ(storedTexts("Sync", LevelInfo::kSyncKey), std::vector<std::string>{"0|80"});

    EXPECT_EQ(reloaded()->getPassed(), Times{80});
    EXPECT_EQ(progress()->getPassedNeedSync(), (Pending{{0, 80}}));
}

TEST_F(LevelInfoTest, PassesFollowTheRules) {
    // A full list holds levels 0 to kMaxLevel - 1, which makes kMaxLevel itself the first level
    // that must be refused.
    const Times allLevels(LevelInfo::kMaxLevel, 30);
    struct PassCase {
        const char* name;
        Times before;
        int level;
        long time;
        // The earlier time of the level, or 0 if there was none. A refused pass also gives 0, so
        // the result alone does not tell whether the pass was stored.
        long result;
        Times after;       // equal to `before` when the pass is refused or not better
        bool saveRemoved;  // the level's save goes once a pass of it is stored
    };
    // The level is an index into the list. With three entries, level 3 appends and level 5 is
    // refused because it would leave a gap. A replay keeps the smaller time: 60 against 80 stores
    // 60 and returns 80, while 90 against 60 changes nothing. A fast-passed level holds 0, which
    // no positive time can beat.
    const PassCase cases[] = {
        {"the next level", {80, 70, 60}, 3, 50, 0, {80, 70, 60, 50}, true},
        {"a skipped level", {80, 70, 60}, 5, 10, 0, {80, 70, 60}, false},
        {"a better replay", {80, 70}, 0, 60, 80, {60, 70}, true},
        {"a slower replay", {60}, 0, 90, 60, {60}, true},
        {"an equal replay", {60}, 0, 60, 60, {60}, true},
        {"a fast-passed level", {0}, 0, 5, 0, {0}, true},
        {"a negative level", {80}, -1, 5, 0, {80}, false},
        {"beyond the last level", allLevels, LevelInfo::kMaxLevel, 5, 0, allLevels, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wipe();
        syncRequests_ = 0;
        // setPassed neither requests a sync nor marks passes as unconfirmed; the cases that store
        // nothing expect zero requests and an empty pending map.
        ASSERT_TRUE(progress()->setPassed(c.before));
        const std::string header = std::to_string(c.level) + "|9.000000|0|0";
        ASSERT_TRUE(LevelInfo::saveLevelInfo(c.level, header, encryptedList({"1,0,1|"})));
        const bool stored = c.after != c.before;

        EXPECT_EQ(progress()->pass(c.level, c.time), c.result);
        // Header and moves go together: the header reads back as an empty string and the record as
        // null. A slower replay removes them too, although its time is not kept.
        EXPECT_EQ(LevelInfo::getLevelInfo(c.level), c.saveRemoved ? "" : header);
        EXPECT_EQ(LevelInfo::getLevelRecord(c.level).isNull(), c.saveRemoved);
        EXPECT_EQ(progress()->getPassed(), c.after);
        EXPECT_EQ(syncRequests_, stored ? 1 : 0);
        const Pending pending = stored ? Pending{{c.level, c.time}} : Pending{};
        EXPECT_EQ(progress()->getPassedNeedSync(), pending);
        EXPECT_EQ(reloaded()->getPassed(), c.after);
        EXPECT_EQ(progress()->getPassedNeedSync(), pending);
    }
}

TEST_F(LevelInfoTest, AFastPassAppendsLevelsWithTimeZero) {
    ASSERT_TRUE(progress()->setPassed({80, 70, 60, 50}));
    EXPECT_TRUE(progress()->fastPass(2));
    EXPECT_EQ(progress()->getPassed(), (Times{80, 70, 60, 50, 0, 0}));
    // Four levels are passed, so the two new ones are 4 and 5. Both wait for the server, but the
    // call makes one sync request, not one per level.
    EXPECT_EQ(progress()->getPassedNeedSync(), (Pending{{4, 0}, {5, 0}}));
    EXPECT_EQ(syncRequests_, 1);
    EXPECT_EQ(reloaded()->getPassed(), (Times{80, 70, 60, 50, 0, 0}));
    EXPECT_EQ(progress()->getPassedNeedSync(), (Pending{{4, 0}, {5, 0}}));
}

TEST_F(LevelInfoTest, AFastPassStopsAtTheLastLevel) {
    // One place is left, index 1137. Asking for two levels fills that place and still succeeds;
    // the next call adds nothing, returns false and requests no sync.
    ASSERT_TRUE(progress()->setPassed(Times(LevelInfo::kMaxLevel - 1, 30)));
    EXPECT_TRUE(progress()->fastPass(2));
    EXPECT_EQ(progress()->getPassedNum(), 1138u);
    EXPECT_EQ(progress()->getPassedNeedSync(), (Pending{{1137, 0}}));

    EXPECT_FALSE(progress()->fastPass(1));
    EXPECT_EQ(progress()->getPassedNum(), 1138u);
    EXPECT_EQ(syncRequests_, 1);
}

TEST_F(LevelInfoTest, StoredListsLoadByTheirRules) {
    struct LoadCase {
        const char* name;
        Variant passed;
        Times expected;
    };
    // Unreadable elements are skipped, including a negative level, but a readable one that is not
    // the next level discards the whole list. Here "1|70" must still count as the second level
    // after all the bad elements before it.
    VariantVector mixed = encryptedList({"0|80", "no bar", "1|x", "-1|5", "1|70"}).asVector();
    // These two go in unencrypted, right after "0|80", so decryption itself meets bad input.
    mixed.insert(mixed.begin() + 1, Variant(""));
    mixed.insert(mixed.begin() + 2, Variant("not cipher text"));
    const LoadCase cases[] = {
        {"in order", encryptedList({"0|80", "1|70", "2|0"}), {80, 70, 0}},
        {"unreadable elements skipped", Variant(mixed), {80, 70}},
        {"out of order", encryptedList({"0|80", "2|70", "1|60"}), {}},
        {"not starting at level 0", encryptedList({"1|80"}), {}},
        {"not a list", Variant(CommonUtils::encrypt("0|80")), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wipe();
        // wipe() has dropped LevelInfo, so the value is on disk before reloaded() builds the
        // instance that reads it.
        ASSERT_TRUE(
            InfoUtils::getInstance()->setValueForKey("Passed", LevelInfo::kPassedKey, c.passed));
        EXPECT_EQ(reloaded()->getPassed(), c.expected);
    }
}

TEST_F(LevelInfoTest, TheLaterOfTwoUnconfirmedPassesWins) {
    ASSERT_TRUE(InfoUtils::getInstance()->setValueForKey(
        "Sync", LevelInfo::kSyncKey, encryptedList({"3|10", "1|5", "bad", "3|7"})));
    // Unlike the passed list, this one may have gaps: levels 1 and 3 load without 0 and 2. For
    // level 3, the entry with 7 replaces the earlier one with 10.
    EXPECT_EQ(reloaded()->getPassedNeedSync(), (Pending{{1, 5}, {3, 7}}));
}

TEST_F(LevelInfoTest, AFailedWriteKeepsThePassForTheNextWrite) {
    ASSERT_TRUE(LevelInfo::saveLevelInfo(0, "0|80.000000|0|0", encryptedList({"1,0,1|"})));
    // Only the passed list is blocked. The level's save lives in the "Save" info, so its survival
    // below is a decision of pass() and not a side effect of the block.
    blockFile("Passed");
    EXPECT_EQ(progress()->pass(0, 80), 0);
    // The pass is not on disk: the save still stands for it.
    EXPECT_EQ(LevelInfo::getLevelInfo(0), "0|80.000000|0|0");
    EXPECT_EQ(progress()->getPassed(), Times{80});
    EXPECT_EQ(progress()->getPassedNeedSync(), (Pending{{0, 80}}));
    EXPECT_EQ(syncRequests_, 0);
    // False reports the failed write, yet the level stays in memory. That is why level 2 is
    // accepted later as the next one.
    EXPECT_FALSE(progress()->fastPass(1));
    EXPECT_EQ(progress()->getPassed(), (Times{80, 0}));

    unblockFile("Passed");
    // The write carries the whole list, so the two passes that failed to land reach the disk with
    // this one, under a single sync request.
    EXPECT_EQ(progress()->pass(2, 70), 0);
    EXPECT_EQ(syncRequests_, 1);
    EXPECT_EQ(reloaded()->getPassed(), (Times{80, 0, 70}));
    EXPECT_EQ(progress()->getPassedNeedSync(), (Pending{{0, 80}, {1, 0}, {2, 70}}));
}

TEST_F(LevelInfoTest, ConfirmedPassesAreForgottenAndOtherSyncEntriesStay) {
    ASSERT_TRUE(InfoUtils::getInstance()->setStringForKey("Sync", kStampKey, "stamp-1"));
    progress()->pass(0, 80);
    progress()->pass(1, 70);
    progress()->clearPassedNeedSync();
    EXPECT_TRUE(progress()->getPassedNeedSync().empty());

    EXPECT_TRUE(reloaded()->getPassedNeedSync().empty());
    EXPECT_EQ(progress()->getPassed(), (Times{80, 70}));
    EXPECT_EQ(InfoUtils::getInstance()->stringForKey("Sync", kStampKey), "stamp-1");
}

TEST_F(LevelInfoTest, AConfirmedUploadForgetsOnlyWhatItCarried) {
    progress()->pass(0, 80);
    progress()->pass(1, 70);
    // A copy of what the upload carries, taken before the later passes change the pending map.
    const Pending sent = progress()->getPassedNeedSync();
    progress()->pass(0, 60);  // recorded while the upload was under way
    progress()->pass(2, 50);

    // An entry is forgotten only if both level and time match. Level 1 with 70 goes; level 0 was
    // sent with 80 but now holds 60, so it stays, as does level 2.
    progress()->clearPassedNeedSync(sent);
    EXPECT_EQ(progress()->getPassedNeedSync(), (Pending{{0, 60}, {2, 50}}));
    EXPECT_EQ(reloaded()->getPassedNeedSync(), (Pending{{0, 60}, {2, 50}}));

    progress()->clearPassedNeedSync(progress()->getPassedNeedSync());
    EXPECT_TRUE(reloaded()->getPassedNeedSync().empty());
}

TEST_F(LevelInfoTest, WithoutAHookPassesAreStillStored) {
    // pass() has to cope with an empty hook, the same state the base TearDown leaves behind.
    LevelInfo::setSyncInfoHook({});
    EXPECT_EQ(progress()->pass(0, 80), 0);
    EXPECT_EQ(reloaded()->getPassed(), Times{80});
}

TEST_F(LevelInfoTest, SaveSlotsKeepHeaderAndMovesPerLevel) {
    EXPECT_EQ(vantorelle::getSaveLevelInfoKey(12), "LevelInfo_12");
    EXPECT_EQ(vantorelle::getSaveLevelRecordKey(12), "LevelRecord_12");

    const Variant moves = encryptedList(std::vector<std::string>(500, "7,0,1|8,0,2|"));
    ASSERT_TRUE(LevelInfo::saveLevelInfo(3, "3|125.500000|1|0", moves));
    // A save without moves must come back as an empty list, which differs from the null returned
    // when there is no save.
    ASSERT_TRUE(LevelInfo::saveLevelInfo(4, "4|9.000000|0|0", Variant(VariantVector{})));
    // The header must not be readable in the raw file; part of its time serves as the probe.
    EXPECT_EQ(readRaw(infoFile("Save")).find("125.5"), std::string::npos);

    dropStores();
    EXPECT_EQ(LevelInfo::getLevelInfo(3), "3|125.500000|1|0");
    EXPECT_EQ(LevelInfo::getLevelRecord(3), moves);
    EXPECT_EQ(LevelInfo::getLevelRecord(4), Variant(VariantVector{}));

    ASSERT_TRUE(LevelInfo::clearLevelInfo(3));
    dropStores();
    EXPECT_EQ(LevelInfo::getLevelInfo(3), "");
    EXPECT_TRUE(LevelInfo::getLevelRecord(3).isNull());
    EXPECT_EQ(LevelInfo::getLevelInfo(4), "4|9.000000|0|0");
    EXPECT_EQ(LevelInfo::getLevelInfo(5), "");
}

TEST_F(LevelInfoTest, AFailedSaveWritesNeitherPart) {
    ASSERT_TRUE(LevelInfo::saveLevelInfo(3, "3|10.000000|0|0", encryptedList({"1,0,1|"})));
    // Kept because blockFile() deletes the file before putting a directory in its place.
    const std::string before = readRaw(infoFile("Save"));
    // The file is replaced by a directory, so no write can land: the save lives on in memory.
    blockFile("Save");
    EXPECT_FALSE(LevelInfo::saveLevelInfo(3, "3|20.000000|0|0", encryptedList({"2,0,1|"})));
    EXPECT_EQ(LevelInfo::getLevelInfo(3), "3|20.000000|0|0");
    EXPECT_EQ(LevelInfo::getLevelRecord(3), encryptedList({"2,0,1|"}));

    // Put back, the old file still pairs the old header with the old moves.
    unblockFile("Save");
    writeRaw(infoFile("Save"), before);
    dropStores();
    EXPECT_EQ(LevelInfo::getLevelInfo(3), "3|10.000000|0|0");
    EXPECT_EQ(LevelInfo::getLevelRecord(3), encryptedList({"1,0,1|"}));
}

// The highest level asked about so far is remembered. After 7, both 7 and 3 are no longer first,
// while 8 is and becomes the new mark, which also survives a restart.
TEST_F(LevelInfoTest, SeekHelpIsFirstOncePerNewHighestLevel) {
    EXPECT_TRUE(LevelInfo::isFirstSeekHelp(7));
    EXPECT_FALSE(LevelInfo::isFirstSeekHelp(7));
    EXPECT_FALSE(LevelInfo::isFirstSeekHelp(3));
    EXPECT_TRUE(LevelInfo::isFirstSeekHelp(8));
    dropStores();
    EXPECT_FALSE(LevelInfo::isFirstSeekHelp(8));
    EXPECT_EQ(InfoUtils::getInstance()->stringForKey("Save", LevelInfo::kSeekHelpKey), "8");

    // A value that is not a number counts as no mark at all, so even level 0 is first again.
    ASSERT_TRUE(InfoUtils::getInstance()->setStringForKey("Save", LevelInfo::kSeekHelpKey, "x"));
    EXPECT_TRUE(LevelInfo::isFirstSeekHelp(0));
}

// With the passed list gone from both of its files, the passes the server has not confirmed
// yet are passed again as far as they continue the list, and the loss is remembered until the
// server's list has been asked for.
TEST_F(LevelInfoTest, PassesLostFromBothFilesComeBackFromTheUnconfirmedList) {
    struct Case {
        const char* name;
        std::vector<int> unconfirmed;
        // How many levels follow on from 0 without a break. For {0, 1, 3} that is 2, since level 3
        // cannot be placed while 2 is missing.
        std::size_t rebuilt;
    };
    const Case cases[] = {
        {"from the first level", {0, 1, 2}, 3},
        {"with a gap", {0, 1, 3}, 2},
        {"confirmed earlier", {4, 5}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wipe();
        for (int level = 0; level < 6; ++level) {
            progress()->pass(level, 40 + level);
        }
        // The complement of the unconfirmed levels, with the exact times they were passed with,
        // because clearing matches on time as well. For the gap case it holds levels 2, 4 and 5.
        std::map<int, long> confirmed;
        for (int level = 0; level < 6; ++level) {
            if (std::find(c.unconfirmed.begin(), c.unconfirmed.end(), level) ==
                c.unconfirmed.end()) {
                confirmed.emplace(level, 40 + level);
            }
        }
        progress()->clearPassedNeedSync(confirmed);
        dropStores();
        // Both the file and its second copy must be unusable for the list to count as lost. Junk
        // bytes and an empty file cover two kinds of damage.
        writeRaw(infoFile("Passed"), "junk");
        writeRaw(copyFile("Passed"), "");

        LevelInfo* info = reloaded();
        EXPECT_EQ(info->getPassedNum(), c.rebuilt);
        for (std::size_t i = 0; i < c.rebuilt; ++i) {
            EXPECT_EQ(info->getPassed()[i], 40 + static_cast<long>(i));
        }
        // The loss is reported even when the rebuilt list is complete up to the last pass.
        EXPECT_TRUE(info->arePassesLost());
        // Both the rebuilt list and the loss last into the next run.
        info = reloaded();
        EXPECT_EQ(info->getPassedNum(), c.rebuilt);
        EXPECT_TRUE(info->arePassesLost());
        info->clearPassesLost();
        EXPECT_FALSE(reloaded()->arePassesLost());
    }
}

// With the list of unconfirmed passes gone from both of its files, every pass goes out again.
TEST_F(LevelInfoTest, PassesWaitForTheServerAgainWhenTheirListIsLost) {
    progress()->pass(0, 50);
    progress()->pass(1, 51);
    progress()->pass(2, 52);
    // Leaves only level 2 pending, so finding all three below shows that the list was rebuilt from
    // the intact passed list.
    progress()->clearPassedNeedSync({{0, 50}, {1, 51}});
    dropStores();
    writeRaw(infoFile("Sync"), "");
    writeRaw(copyFile("Sync"), "junk");

    EXPECT_EQ(reloaded()->getPassedNeedSync(), (std::map<int, long>{{0, 50}, {1, 51}, {2, 52}}));
    EXPECT_EQ(reloaded()->getPassedNeedSync().size(), 3u) << "and it is written";
}

// Unconfirmed passes beyond a lost passed list come back as soon as a pass closes the gap,
// not only at the next start.
TEST_F(LevelInfoTest, APassThatClosesTheGapBringsTheLaterUnconfirmedPassesBack) {
    for (int level = 0; level < 4; ++level) {
        progress()->pass(level, 60 + level);
    }
    // Levels 2 and 3 stay unconfirmed with 62 and 63. They cannot continue an empty list, so the
    // count starts at 0 after the loss.
    progress()->clearPassedNeedSync({{0, 60}, {1, 61}});
    dropStores();
    writeRaw(infoFile("Passed"), "junk");
    std::filesystem::remove(copyFile("Passed"));
    ASSERT_EQ(progress()->getPassedNum(), 0u);

    progress()->pass(0, 70);
    EXPECT_EQ(progress()->getPassedNum(), 1u) << "level 1 is still missing";
    // Level 1 makes the list two long, so the pending levels 2 and 3 now fit and are added with
    // their old times.
    progress()->pass(1, 71);
    EXPECT_EQ(progress()->getPassed(), (std::vector<long>{70, 71, 62, 63}));
    EXPECT_EQ(reloaded()->getPassed(), (std::vector<long>{70, 71, 62, 63}));
}
