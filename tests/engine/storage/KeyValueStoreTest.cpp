/*
 * Checks that values set on a KeyValueStore reach the disk and come back in a new instance. Each
 * test gets its own directory, made the writable path through FileUtils, where the store keeps
 * store.plist and store.copy.plist. Tests go through the store's own calls, and through readRaw,
 * writeRaw and Plist to look at or damage the files without it. The store and FileUtils are
 * singletons, so reopen() stands for a restart and TearDown drops both. Changes stay in memory
 * until they are flushed or the instance is destroyed.
 */
#include "engine/storage/KeyValueStore.h"

#include <gtest/gtest.h>
#include <filesystem>

#include "TempDir.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/Plist.h"

using engine::FileUtils;
using engine::KeyValueStore;
using engine::Plist;
using engine::Variant;
using engine::VariantMap;
using storage_test::readRaw;
using storage_test::TempDir;
using storage_test::writeRaw;

namespace {

class KeyValueStoreTest : public ::testing::Test {
protected:
    void SetUp() override { FileUtils::getInstance()->setWritablePath(dir_.path()); }
    void TearDown() override {
        // The store goes first: dropping it can still write pending changes, and the path for them
        // comes from FileUtils. The directory itself is removed later, with the fixture.
        KeyValueStore::destroyInstance();
        FileUtils::destroyInstance();
    }

    // A new run of the program: the store is read from disk again.
    KeyValueStore* reopen() {
        // The drop writes pending changes, so flush before damaging a file that reopen() is to
        // read.
        KeyValueStore::destroyInstance();
        return KeyValueStore::getInstance();
    }

    TempDir dir_;
    const std::string file_ = dir_.file("store.plist");
};

}  // namespace

TEST_F(KeyValueStoreTest, AbsentKeysGiveTheDefault) {
    auto* store = KeyValueStore::getInstance();
    EXPECT_TRUE(store->getBoolForKey("Sound", true));
    EXPECT_FALSE(store->getBoolForKey("Sound"));
    EXPECT_EQ(store->getStringForKey("ZuvozeInfoPlayer"), "");
    EXPECT_EQ(store->getStringForKey("ZuvozeInfoPlayer", "none"), "none");
    EXPECT_FALSE(std::filesystem::exists(file_));
}

TEST_F(KeyValueStoreTest, FlushedValuesSurviveARestart) {
    auto* store = KeyValueStore::getInstance();
    store->setBoolForKey("Music", false);
    store->setStringForKey("ZuvozeInfoSync", "0cc175b9c0f1b6a831c399e269772661");
    store->setStringForKey("gone", "x");
    store->deleteValueForKey("gone");
    EXPECT_FALSE(std::filesystem::exists(file_));  // set only changes memory
    ASSERT_TRUE(store->flush());

    // The file is parsed without the store, so this shows that the deleted key is absent on disk
    // and that no extra key, such as a checksum, appears among the values.
    EXPECT_EQ(Plist::parseDictionary(readRaw(file_)),
              (VariantMap{{"Music", Variant(false)},
                          {"ZuvozeInfoSync", Variant("0cc175b9c0f1b6a831c399e269772661")}}));
    store = reopen();
    EXPECT_FALSE(store->getBoolForKey("Music", true));
    EXPECT_EQ(store->getStringForKey("ZuvozeInfoSync"), "0cc175b9c0f1b6a831c399e269772661");
    EXPECT_EQ(store->getStringForKey("gone", "default"), "default");

    store->deleteValueForKey("Music");
    ASSERT_TRUE(store->flush());
    EXPECT_TRUE(reopen()->getBoolForKey("Music", true));
}

TEST_F(KeyValueStoreTest, PendingChangesAreWrittenWhenTheStoreIsDropped) {
    KeyValueStore::getInstance()->setBoolForKey("Sound", false);
    // There is no flush() here: the false can be read back only if destroyInstance() inside
    // reopen() wrote it.
    EXPECT_FALSE(reopen()->getBoolForKey("Sound", true));
}

TEST_F(KeyValueStoreTest, StoredValuesOfOtherKindsConvert) {
    writeRaw(file_, Plist::writeDictionary({{"flagText", Variant("false")},
                                            {"flagNumber", Variant(1)},
                                            {"bool", Variant(true)},
                                            {"list", Variant(engine::VariantVector{})}}));
    auto* store = KeyValueStore::getInstance();
    // The text "false" and the number 1 convert to booleans and a boolean converts to text, but a
    // list has no such form, so the caller's default comes back.
    EXPECT_FALSE(store->getBoolForKey("flagText", true));
    EXPECT_TRUE(store->getBoolForKey("flagNumber", false));
    EXPECT_EQ(store->getStringForKey("bool"), "true");
    EXPECT_EQ(store->getStringForKey("list", "default"), "default");
    EXPECT_TRUE(store->getBoolForKey("list", true));
}

TEST_F(KeyValueStoreTest, DamagedFilesReadAsEmptyAndAreReplacedOnFlush) {
    const std::string valid = Plist::writeDictionary({{"Sound", Variant(false)}});
    // Cutting 20 bytes takes the 9 of the plist closing line, the 9 of the dict closing line, a
    // newline and the last bracket of the false element, so the root dictionary stays open.
    const std::string damaged[] = {valid.substr(0, valid.size() - 20), "", "\x89PNG garbage"};
    for (const auto& bytes : damaged) {
        writeRaw(file_, bytes);
        auto* store = reopen();
        EXPECT_TRUE(store->getBoolForKey("Sound", true));
        store->setBoolForKey("Music", false);
        ASSERT_TRUE(store->flush());
        EXPECT_EQ(Plist::parseDictionary(readRaw(file_)), (VariantMap{{"Music", Variant(false)}}));
    }
}

TEST_F(KeyValueStoreTest, ChangingTheWritablePathSwitchesFiles) {
    TempDir other;
    auto* store = KeyValueStore::getInstance();
    store->setBoolForKey("Sound", false);  // pending when the path changes

    FileUtils::getInstance()->setWritablePath(other.path());
    // The same instance now reads from the new directory, where Sound was not set.
    EXPECT_TRUE(store->getBoolForKey("Sound", true));
    store->setStringForKey("k", "other");
    ASSERT_TRUE(store->flush());

    // The pending Sound went to the old directory and not to the new one, so a path change neither
    // loses nor moves changes.
    EXPECT_EQ(Plist::parseDictionary(readRaw(file_)), (VariantMap{{"Sound", Variant(false)}}));
    EXPECT_EQ(Plist::parseDictionary(readRaw(other.file("store.plist"))),
              (VariantMap{{"k", Variant("other")}}));

    FileUtils::getInstance()->setWritablePath(dir_.path());
    EXPECT_FALSE(store->getBoolForKey("Sound", true));
    EXPECT_EQ(store->getStringForKey("k"), "");
}

TEST_F(KeyValueStoreTest, AFailedFlushKeepsTheChangesForTheNextOne) {
    const std::string sub = dir_.file("sub/");
    FileUtils::getInstance()->setWritablePath(sub);
    auto* store = KeyValueStore::getInstance();
    store->setStringForKey("k", "v");
    std::filesystem::remove_all(sub);

    // With its directory gone the file cannot be written. The change must stay pending, because
    // nothing is set again before the second flush, which still has to write it.
    EXPECT_FALSE(store->flush());
    std::filesystem::create_directory(sub);
    EXPECT_TRUE(store->flush());
    EXPECT_EQ(reopen()->getStringForKey("k"), "v");
}

// The store holds the info tokens: one damaged file must not lose them. Whatever happens to the
// file or to its copy alone, everything flushed before reads back, and the next flush heals it.
TEST_F(KeyValueStoreTest, EitherCopyAloneCarriesEverythingThroughDamage) {
    struct Damage {
        const char* name;
        void (*apply)(const std::string& path);
    };
    const Damage kDamage[] = {
        {"truncate", [](const std::string& path) { writeRaw(path, readRaw(path).substr(0, 60)); }},
        {"empty", [](const std::string& path) { writeRaw(path, ""); }},
        {"flip a byte",
         [](const std::string& path) {
             std::string bytes = readRaw(path);
             const std::size_t at = bytes.find("0cc1");
             // Turns the digit 0 (0x30) into 1 (0x31), so 0cc1 becomes 1cc1. Parsing still
             // succeeds, so it takes a checksum to tell that this copy is bad.
             bytes[at] ^= 0x01;  // still a valid plist, but another token
             writeRaw(path, bytes);
         }},
        {"junk", [](const std::string& path) { writeRaw(path, "\x89PNG\r\n junk \x00\x01"); }},
        {"delete", [](const std::string& path) { std::filesystem::remove(path); }},
    };
    const std::string copy = dir_.file("store.copy.plist");
    for (const std::string& damaged : {file_, copy}) {
        for (const Damage& damage : kDamage) {
            SCOPED_TRACE(damaged + ": " + damage.name);
            auto* store = reopen();
            store->setStringForKey("ZuvozeInfoPassed", "0cc175b9c0f1b6a831c399e269772661");
            store->setBoolForKey("Music", false);
            ASSERT_TRUE(store->flush());
            // Drop the store before the damage, so that no later write from it can repair the file
            // unnoticed.
            KeyValueStore::destroyInstance();

            damage.apply(damaged);
            store = reopen();
            EXPECT_EQ(store->getStringForKey("ZuvozeInfoPassed"),
                      "0cc175b9c0f1b6a831c399e269772661");
            EXPECT_FALSE(store->getBoolForKey("Music", true));
            // Healed by the next flush: both copies hold the values again.
            ASSERT_TRUE(store->flush());
            // Nothing was set since the reopen, so flush() has to write because of the bad copy
            // alone.
            EXPECT_EQ(readRaw(file_), readRaw(copy));
            EXPECT_EQ(
                Plist::parseDictionary(readRaw(file_)),
                (VariantMap{{"Music", Variant(false)},
                            {"ZuvozeInfoPassed", Variant("0cc175b9c0f1b6a831c399e269772661")}}));
        }
    }
}

// A file from before the copies existed (no checksum) is read, and sealed by the next flush.
TEST_F(KeyValueStoreTest, AFileWithoutChecksumIsReadAndGetsItsCopy) {
    writeRaw(file_, Plist::writeDictionary({{"Sound", Variant(false)}}));
    auto* store = reopen();
    EXPECT_FALSE(store->getBoolForKey("Sound", true));
    // No value changed, yet dropping the store must write, since the copy does not exist yet.
    KeyValueStore::destroyInstance();
    EXPECT_EQ(readRaw(dir_.file("store.copy.plist")), readRaw(file_));
    std::filesystem::remove(file_);
    EXPECT_FALSE(reopen()->getBoolForKey("Sound", true));
}
