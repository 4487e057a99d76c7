/*
 * Checks a store that keeps each named info as a plist file, a sealed copy beside it and a token
 * in the key-value store. The token ties the file's bytes to the device, so a load can tell
 * edited, old or foreign content from its own. A write stores the new token as pending, replaces
 * the file, then the copy, and commits the token last; a load settles whatever an interrupted
 * write left. The tests prepare these pieces on disk, drop the stores to act as a new run, and
 * look at what loads, what is repaired and what is kept aside.
 */
#include "game/progress/InfoUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "StoreFixture.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/storage/Plist.h"
#include "engine/storage/Seal.h"
#include "game/common/CommonUtils.h"
#include "game/progress/MD5.h"

using engine::KeyValueStore;
using engine::Plist;
using engine::Variant;
using engine::VariantMap;
using vantorelle::CommonUtils;
using vantorelle::InfoUtils;
using vantorelle::MD5;

namespace {

constexpr const char* kIdKey = "B6392476-6C89-4B3A-A3B2-99135B66129D";
constexpr const char* kCoinKey = "C85E45E6-7AD1-4F07-B3EE-2EF57E32FFD5";

// Reads and sets the tokens directly in the key-value store, past InfoUtils, so a test can check
// or fake the state between two steps of a write.
class InfoUtilsTest : public progress_test::StoreTest {
protected:
    static InfoUtils* store() { return InfoUtils::getInstance(); }
    static std::string storedToken(const std::string& name) {
        return KeyValueStore::getInstance()->getStringForKey("ZuvozeInfo" + name);
    }
    static std::string pendingToken(const std::string& name) {
        return KeyValueStore::getInstance()->getStringForKey("ZuvozeInfo" + name +
                                                             InfoUtils::kPendingTokenSuffix);
    }
    static void setTokens(const std::string& name, const std::string& token,
                          const std::string& pending) {
        auto* kv = KeyValueStore::getInstance();
        kv->setStringForKey("ZuvozeInfo" + name, token);
        kv->setStringForKey("ZuvozeInfo" + name + InfoUtils::kPendingTokenSuffix, pending);
        // The tokens must be on disk before the stores are dropped, or the next load would not see
        // them. A failure here ends only this helper, not the test that calls it.
        ASSERT_TRUE(kv->flush());
    }
};

}  // namespace

TEST_F(InfoUtilsTest, StringsRoundTripAndTheFileHoldsOnlyTheCipherText) {
    ASSERT_TRUE(store()->setStringForKey("Player", kIdKey, "IDC-4711"));
    EXPECT_EQ(store()->stringForKey("Player", kIdKey), "IDC-4711");

    // The value must not appear in the raw bytes, yet the file stays a normal plist with the key
    // in plain text and only the value encrypted.
    const std::string bytes = readRaw(infoFile("Player"));
    EXPECT_EQ(bytes.find("IDC-4711"), std::string::npos);
    EXPECT_EQ(Plist::parseDictionary(bytes),
              (VariantMap{{kIdKey, Variant(CommonUtils::encrypt("IDC-4711"))}}));
    // The token is the digest of the file's bytes followed by the device identifier.
    EXPECT_EQ(storedToken("Player"), MD5::hex(bytes + progress_test::kDevice));
    EXPECT_EQ(store()->getInfoToken(infoFile("Player")), storedToken("Player"));
    // A finished write leaves no pending token; one that is still there marks a write that was cut
    // off.
    EXPECT_EQ(pendingToken("Player"), "");

    // From here on the value has to come from the file and pass the token check, since nothing is
    // left in memory.
    dropStores();
    EXPECT_EQ(store()->stringForKey("Player", kIdKey), "IDC-4711");
    EXPECT_EQ(store()->getInfo("Player").path, infoFile("Player"));
    EXPECT_EQ(store()->getInfo("Player").tokenKey, "ZuvozeInfoPlayer");
}

TEST_F(InfoUtilsTest, ANullValueClearsTheEntry) {
    ASSERT_TRUE(store()->setStringForKey("Player", kIdKey, "IDC-4711"));
    ASSERT_TRUE(store()->setValueForKey("Player", kCoinKey, Variant(20)));
    // Setting a null value removes the key and writes the file again, so the entry stays away in a
    // new run while its neighbour remains.
    ASSERT_TRUE(store()->setValueForKey("Player", kIdKey, Variant()));

    EXPECT_TRUE(store()->valueForKey("Player", kIdKey).isNull());
    EXPECT_EQ(store()->stringForKey("Player", kIdKey), "");
    dropStores();
    EXPECT_TRUE(store()->valueForKey("Player", kIdKey).isNull());
    EXPECT_EQ(store()->valueForKey("Player", kCoinKey), Variant(20));
}

TEST_F(InfoUtilsTest, AbsentOrEmptyValuesReadAsEmptyText) {
    // An entry with empty text and an absent entry read alike through stringForKey; valueForKey
    // tells an absent one by its null.
    ASSERT_TRUE(store()->setValueForKey("Base", "empty", Variant("")));
    EXPECT_EQ(store()->stringForKey("Base", "empty"), "");
    EXPECT_EQ(store()->stringForKey("Base", "absent"), "");
    EXPECT_TRUE(store()->valueForKey("Base", "absent").isNull());
    EXPECT_FALSE(std::filesystem::exists(infoFile("Player")));  // reading writes nothing
}

TEST_F(InfoUtilsTest, TwoNamesNeverShareAFile) {
    // The same key goes into both infos, so a shared file would show one value for both names.
    ASSERT_TRUE(store()->setStringForKey("Player", kCoinKey, "20"));
    ASSERT_TRUE(store()->setStringForKey("Sync", kCoinKey, "25"));
    dropStores();
    EXPECT_EQ(store()->stringForKey("Player", kCoinKey), "20");
    EXPECT_EQ(store()->stringForKey("Sync", kCoinKey), "25");
}

// Each case changes what a later run finds on disk, the file and its copy alike; the info
// "Player" must then load as empty while "Sync" keeps its content.
struct TamperCase {
    const char* name;
    // Gets the bytes of the file and its copy as they were when the value was 3, for the case that
    // puts an older state back.
    std::function<void(const std::string& olderFile, const std::string& olderCopy)> tamper;
};

TEST_F(InfoUtilsTest, ATamperedInfoLoadsAsEmptyAndOthersAreUnaffected) {
    const auto editSeven = [](const std::string& path) {
        std::string bytes = readRaw(path);
        const auto at = bytes.find("<integer>7<");
        ASSERT_NE(at, std::string::npos);
        // "<integer>" has 9 characters, so offset 9 is the digit itself. The edit keeps the length
        // and the syntax, which leaves the token as the only sign of the change.
        bytes[at + 9] = '9';
        ASSERT_TRUE(Plist::parseDictionary(bytes).has_value());  // still a valid file
        writeRaw(path, bytes);
    };
    const TamperCase cases[] = {
        {"copied to another device",
         [](const std::string&, const std::string&) { useDevice("device-B"); }},
        {"one byte edited",
         [&](const std::string&, const std::string&) {
             // Both files need the edit, because an intact copy would be used to repair the file.
             editSeven(infoFile("Player"));
             editSeven(copyFile("Player"));
         }},
        {"token lost",
         [](const std::string&, const std::string&) {
             // The files stay untouched here; without a token to compare with, even correct
             // content is not accepted.
             KeyValueStore::getInstance()->deleteValueForKey("ZuvozeInfoPlayer");
             ASSERT_TRUE(KeyValueStore::getInstance()->flush());
         }},
        {"an older copy put back",
         [this](const std::string& olderFile, const std::string& olderCopy) {
             // These bytes once had a valid token, but the write of 7 replaced it, so putting them
             // back does not bring the 3 back.
             writeRaw(infoFile("Player"), olderFile);
             writeRaw(copyFile("Player"), olderCopy);
         }},
    };
    for (const auto& [name, tamper] : cases) {
        SCOPED_TRACE(name);
        wipe();
        // The first case leaves another device set, so each round starts from the usual one.
        useDevice(progress_test::kDevice);
        ASSERT_TRUE(store()->setValueForKey("Player", kCoinKey, Variant(3)));
        const std::string olderFile = readRaw(infoFile("Player"));
        const std::string olderCopy = readRaw(copyFile("Player"));
        ASSERT_TRUE(store()->setValueForKey("Player", kCoinKey, Variant(7)));
        ASSERT_TRUE(store()->setStringForKey("Sync", kIdKey, "kept"));
        // Without this the load would answer from memory and the tampering would go unnoticed.
        dropStores();

        tamper(olderFile, olderCopy);
        const std::string found = readRaw(infoFile("Player"));
        EXPECT_TRUE(store()->getInfo("Player").values.empty());
        EXPECT_EQ(readRaw(infoFile("Player")), found);  // loading leaves the file as it is
        // The device is part of every token, so after a change of device "Sync" fails its check as
        // well and is left out here.
        if (std::string(name) != "copied to another device") {
            EXPECT_EQ(store()->stringForKey("Sync", kIdKey), "kept");
        }

        // The next write replaces the file with the new content and a matching token.
        ASSERT_TRUE(store()->setValueForKey("Player", kIdKey, Variant("fresh")));
        dropStores();
        // Only the new entry is there: the write starts from the empty info and does not bring
        // back the refused coin value.
        EXPECT_EQ(store()->getInfo("Player").values, (VariantMap{{kIdKey, Variant("fresh")}}));
    }
}

TEST_F(InfoUtilsTest, FilesWithNothingToProtectLoadEmptyWithoutEffect) {
    // Neither file has a token. The first is a valid but empty dictionary and the second is cut
    // off inside a key; both load empty, and loading creates no token for the first.
    writeRaw(infoFile("Base"), Plist::writeDictionary({}));
    writeRaw(infoFile("Save"), "<plist><dict><key>cut off");
    EXPECT_TRUE(store()->getInfo("Base").values.empty());
    EXPECT_TRUE(store()->getInfo("Save").values.empty());
    EXPECT_EQ(storedToken("Base"), "");
}

// The state a crash leaves behind at each point of a write of v2 over v1, and what the next
// run must find.
TEST_F(InfoUtilsTest, ACrashDuringAWriteLeavesTheOldOrTheNewContent) {
    // Both generations of the file and the token are captured from real writes, so the cases below
    // can combine them into each point of a write.
    ASSERT_TRUE(store()->setValueForKey("Passed", kCoinKey, Variant("v1")));
    const std::string file1 = readRaw(infoFile("Passed"));
    const std::string token1 = storedToken("Passed");
    ASSERT_TRUE(store()->setValueForKey("Passed", kCoinKey, Variant("v2")));
    const std::string file2 = readRaw(infoFile("Passed"));
    const std::string token2 = storedToken("Passed");
    std::string file2Edited = file2;
    // The value was set as a plain Variant and is readable in the file. The edit keeps the length,
    // so only the digest differs.
    file2Edited.replace(file2Edited.find(">v2<"), 4, ">v3<");

    const std::string copy1 = engine::sealed(file1);
    const std::string copy2 = engine::sealed(file2);

    // One state on disk, the value a load must give, and the token that must be committed once the
    // load has settled it.
    struct CrashCase {
        const char* name;
        std::string file, copy, token, pending;
        const char* expected;  // nullptr: the info loads as empty
        std::string tokenAfter;
    };
    // A file that matches the pending token is the finished new content, so that token becomes the
    // committed one. With file2, token1 and token2 pending, the load gives v2 and commits token2.
    // With file1 it gives v1 and drops the pending token. If neither file nor copy matches either
    // token, the info is empty and token1 stays.
    const CrashCase cases[] = {
        {"before the pending token was stored", file1, copy1, token1, "", "v1", token1},
        {"before the file was replaced", file1, copy1, token1, token2, "v1", token1},
        {"after the file was replaced", file2, copy1, token1, token2, "v2", token2},
        {"after the copy was replaced", file2, copy2, token1, token2, "v2", token2},
        {"after the token was committed", file2, copy2, token2, "", "v2", token2},
        {"and the new file was edited, its copy intact", file2Edited, copy2, token1, token2, "v2",
         token2},
        {"and both new files were edited", file2Edited, engine::sealed(file2Edited), token1, token2,
         nullptr, token1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dropStores();
        writeRaw(infoFile("Passed"), c.file);
        writeRaw(copyFile("Passed"), c.copy);
        setTokens("Passed", c.token, c.pending);
        // The tokens were set through the live store, so it is dropped again and the load starts
        // from disk alone.
        dropStores();

        const Variant value = store()->valueForKey("Passed", kCoinKey);
        EXPECT_EQ(value, c.expected ? Variant(c.expected) : Variant());
        EXPECT_EQ(pendingToken("Passed"), "");
        dropStores();  // what the load settled must be on disk
        EXPECT_EQ(storedToken("Passed"), c.tokenAfter);
        EXPECT_EQ(pendingToken("Passed"), "");
    }
}

TEST_F(InfoUtilsTest, AFailedFileWriteKeepsTheValueAndTheOldToken) {
    ASSERT_TRUE(store()->setValueForKey("Save", "first", Variant("1")));
    const std::string token = storedToken("Save");
    // From here the file of "Save" cannot be written, while the key-value store still can.
    blockFile("Save");

    // The return value reports the failed write, but the new value stays in memory and reads back
    // in this run.
    EXPECT_FALSE(store()->setValueForKey("Save", "second", Variant("2")));
    EXPECT_EQ(store()->valueForKey("Save", "second"), Variant("2"));
    EXPECT_EQ(storedToken("Save"), token);
    // The pending token is taken back as well, so the old file and the old token still belong
    // together.
    EXPECT_EQ(pendingToken("Save"), "");

    // The next write that succeeds carries the earlier change too.
    unblockFile("Save");
    ASSERT_TRUE(store()->setValueForKey("Save", "third", Variant("3")));
    dropStores();
    // A write puts out the whole info from memory, which is how the entry from the failed write
    // gets to disk with the third.
    EXPECT_EQ(
        store()->getInfo("Save").values,
        (VariantMap{{"first", Variant("1")}, {"second", Variant("2")}, {"third", Variant("3")}}));
}

TEST_F(InfoUtilsTest, WithoutADurableTokenTheFileIsNotReplaced) {
    ASSERT_TRUE(store()->setValueForKey("Save", "first", Variant("1")));
    const std::string before = readRaw(infoFile("Save"));
    const std::string kvFile = dir_ + "store.plist";
    std::filesystem::remove(kvFile);
    std::filesystem::create_directory(kvFile);  // the key-value store can no longer be written

    // The pending token has to be on disk before the file changes. If it cannot be stored, the
    // write stops there, as a new file without any matching token would load as empty.
    EXPECT_FALSE(store()->setValueForKey("Save", "first", Variant("2")));
    EXPECT_EQ(store()->valueForKey("Save", "first"), Variant("2"));
    EXPECT_EQ(readRaw(infoFile("Save")), before);

    std::filesystem::remove(kvFile);
    ASSERT_TRUE(store()->setValueForKey("Save", "other", Variant("x")));
    dropStores();
    // The later write of another key also carries the 2 that had stayed in memory.
    EXPECT_EQ(store()->valueForKey("Save", "first"), Variant("2"));
}

TEST_F(InfoUtilsTest, SeveralEntriesGoOutInOneWrite) {
    ASSERT_TRUE(store()->setValuesForKeys("Save", {{"a", Variant("1")}, {"b", Variant("2")}}));
    // A null value in a batch clears its entry just as a single call does: a goes, b stays and c
    // is added.
    ASSERT_TRUE(store()->setValuesForKeys("Save", {{"a", Variant()}, {"c", Variant(3)}}));
    dropStores();
    EXPECT_EQ(store()->getInfo("Save").values,
              (VariantMap{{"b", Variant("2")}, {"c", Variant(3)}}));
}

// A file that fails its token (copied from another device, token lost) still loads as empty,
// but what it held is kept beside it before the next write replaces it, and the player is told
// once per run, not once per file.
TEST_F(InfoUtilsTest, AFileThatFailsItsTokenIsKeptAsideAndReportedOnce) {
    ASSERT_TRUE(store()->setStringForKey("Passed", kIdKey, "many passes"));
    ASSERT_TRUE(store()->setStringForKey("Save", kIdKey, "a save"));
    const std::string passed = readRaw(infoFile("Passed"));
    dropStores();
    useDevice("device-B");
    int told = 0;
    // The lambda refers to a local variable, so the handler is cleared again at the end of the
    // test.
    InfoUtils::setUnreadableHandler([&told] { ++told; });

    EXPECT_TRUE(store()->getInfo("Passed").values.empty());
    EXPECT_TRUE(store()->getInfo("Save").values.empty());
    // Both files fail on the new device, yet the handler is called once.
    EXPECT_EQ(told, 1);
    ASSERT_TRUE(store()->setStringForKey("Passed", kCoinKey, "one"));
    // The write that replaces the file first leaves the unreadable bytes beside it, unchanged and
    // under their own suffix.
    EXPECT_EQ(readRaw(infoFile("Passed") + InfoUtils::kUnreadSuffix), passed);
    EXPECT_NE(readRaw(infoFile("Passed")), passed);

    // A later, smaller unreadable file never replaces the larger one kept aside.
    dropStores();
    // The file written on device-B holds one short entry and fails on device-C in its turn. It is
    // smaller than the bytes already kept, so those remain.
    useDevice("device-C");
    EXPECT_TRUE(store()->getInfo("Passed").values.empty());
    ASSERT_TRUE(store()->setStringForKey("Passed", kCoinKey, "two"));
    EXPECT_EQ(readRaw(infoFile("Passed") + InfoUtils::kUnreadSuffix), passed);
    EXPECT_EQ(told, 1);
    InfoUtils::setUnreadableHandler({});
}

// The damage a file can come to: cut short, emptied, one byte flipped, replaced with junk,
// deleted. `keptAside` says whether the damaged bytes are worth keeping.
struct Damage {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything and work on
    // the path alone.
    void (*apply)(const std::string& path);
    bool keptAside;
};

// The order matters for the first entry: the test with both files damaged uses index 0 to cut the
// copy in half. Empty and deleted files leave no bytes, so they have nothing to keep aside.
const Damage kDamages[] = {
    {"half",
     [](const std::string& path) {
         std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
     },
     true},
    {"empty", [](const std::string& path) { std::ofstream(path, std::ios::trunc); }, false},
    {"flipped byte",
     [](const std::string& path) {
         std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
         const auto middle = static_cast<std::streamoff>(std::filesystem::file_size(path) / 2);
         file.seekg(middle);
         // Flips a single bit, as from 'a' (0x61) to 'A' (0x41), so the length stays the same.
         const char byte = static_cast<char>(file.get() ^ 0x20);
         // Reading moved the position on by one, and a file stream needs a seek between a read and
         // a write.
         file.seekp(middle);
         file.put(byte);
     },
     true},
    {"junk",
     [](const std::string& path) {
         // The literal is split because E is a hex digit: in one piece, "\x7fE" would be read as a
         // single escape.
         std::ofstream(path, std::ios::binary | std::ios::trunc) << "\x7f"
                                                                    "ELF and other junk";
     },
     true},
    {"deleted", [](const std::string& path) { std::filesystem::remove(path); }, false},
};

// Damage to either file of an info loses nothing: the other one is read, the player is told
// once when it was the file, the damaged bytes stay beside it, and both files hold the same
// content again before anything else is written.
TEST_F(InfoUtilsTest, DamageToTheFileOrItsCopyIsHealedFromTheOther) {
    for (const char* name : {"Passed", "Save", "Sync", "Player", "Base"}) {
        for (const bool toTheCopy : {false, true}) {
            for (const Damage& damage : kDamages) {
                SCOPED_TRACE(std::string(name) + (toTheCopy ? " copy, " : " file, ") + damage.name);
                // Each of the 50 rounds starts with no files, so bytes kept aside in one round
                // cannot satisfy the next.
                wipe();
                ASSERT_TRUE(store()->setStringForKey(name, kIdKey, "a long enough first value"));
                ASSERT_TRUE(store()->setStringForKey(name, kCoinKey, "35"));
                const std::string file = readRaw(infoFile(name));
                dropStores();
                damage.apply(toTheCopy ? copyFile(name) : infoFile(name));
                // Always taken from the main file, even when the copy is damaged, because only the
                // main file's bytes are ever expected aside.
                const std::string damaged = readRaw(infoFile(name));
                int told = 0;
                InfoUtils::setUnreadableHandler([&told] { ++told; });

                // This first read loads the info and repairs it; the checks below look at the disk
                // without any write in between.
                EXPECT_EQ(store()->stringForKey(name, kIdKey), "a long enough first value");
                EXPECT_EQ(store()->stringForKey(name, kCoinKey), "35");
                EXPECT_FALSE(store()->getInfo(name).lost);
                // Damage to the copy is repaired without telling the player, as the file itself
                // was still good.
                EXPECT_EQ(told, toTheCopy ? 0 : 1);
                // The repaired file is the same byte for byte, so the token stored before the
                // damage still fits it.
                EXPECT_EQ(readRaw(infoFile(name)), file);
                EXPECT_EQ(readRaw(copyFile(name)), engine::sealed(file));
                const bool keptAside = !toTheCopy && damage.keptAside;
                EXPECT_EQ(readRaw(infoFile(name) + InfoUtils::kUnreadSuffix),
                          keptAside ? damaged : "");
                // The counter belongs to this round of the loop, so the handler must not stay set
                // beyond it.
                InfoUtils::setUnreadableHandler({});
            }
        }
    }
}

// With both files unreadable the info is empty and marked lost; what the file held is kept.
TEST_F(InfoUtilsTest, WithBothFilesDamagedTheInfoIsLostButItsBytesAreKept) {
    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(damage.name);
        wipe();
        ASSERT_TRUE(store()->setStringForKey("Passed", kIdKey, "many passes"));
        const std::string file = readRaw(infoFile("Passed"));
        dropStores();
        // The copy is always cut in half, so it cannot stand in for the file, whichever damage the
        // file gets.
        kDamages[0].apply(copyFile("Passed"));
        damage.apply(infoFile("Passed"));
        int told = 0;
        InfoUtils::setUnreadableHandler([&told] { ++told; });

        EXPECT_TRUE(store()->getInfo("Passed").values.empty());
        // The flag tells an info that had content and lost it from one that was empty to begin
        // with.
        EXPECT_TRUE(store()->getInfo("Passed").lost);
        EXPECT_EQ(told, 1);
        ASSERT_TRUE(store()->setStringForKey("Passed", kCoinKey, "one"));
        // Holds for the emptied and the deleted file too, where the halved copy is all that is
        // left of the old content.
        EXPECT_FALSE(readRaw(infoFile("Passed") + InfoUtils::kUnreadSuffix).empty());
        InfoUtils::setUnreadableHandler({});
    }
}

// A file written by a build without the copy reads as it is and gets its copy at once.
TEST_F(InfoUtilsTest, AFileWithoutACopyIsReadAndGetsOne) {
    ASSERT_TRUE(store()->setStringForKey("Passed", kIdKey, "from an older build"));
    const std::string file = readRaw(infoFile("Passed"));
    dropStores();
    // Only the copy goes; the file and its token still match, so this is not damage and the player
    // is not told.
    std::filesystem::remove(copyFile("Passed"));
    int told = 0;
    InfoUtils::setUnreadableHandler([&told] { ++told; });

    EXPECT_EQ(store()->stringForKey("Passed", kIdKey), "from an older build");
    EXPECT_EQ(told, 0);
    // Reading alone creates the copy, without waiting for the next write, and no bytes are put
    // aside.
    EXPECT_EQ(readRaw(copyFile("Passed")), engine::sealed(file));
    EXPECT_FALSE(std::filesystem::exists(infoFile("Passed") + InfoUtils::kUnreadSuffix));
    InfoUtils::setUnreadableHandler({});
}
