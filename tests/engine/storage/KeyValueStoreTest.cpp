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
        KeyValueStore::destroyInstance();
        FileUtils::destroyInstance();
    }

    // A new run of the program: the store is read from disk again.
    KeyValueStore* reopen() {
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
    EXPECT_FALSE(reopen()->getBoolForKey("Sound", true));
}

TEST_F(KeyValueStoreTest, StoredValuesOfOtherKindsConvert) {
    writeRaw(file_, Plist::writeDictionary({{"flagText", Variant("false")},
                                            {"flagNumber", Variant(1)},
                                            {"bool", Variant(true)},
                                            {"list", Variant(engine::VariantVector{})}}));
    auto* store = KeyValueStore::getInstance();
    EXPECT_FALSE(store->getBoolForKey("flagText", true));
    EXPECT_TRUE(store->getBoolForKey("flagNumber", false));
    EXPECT_EQ(store->getStringForKey("bool"), "true");
    EXPECT_EQ(store->getStringForKey("list", "default"), "default");
    EXPECT_TRUE(store->getBoolForKey("list", true));
}

TEST_F(KeyValueStoreTest, DamagedFilesReadAsEmptyAndAreReplacedOnFlush) {
    const std::string valid = Plist::writeDictionary({{"Sound", Variant(false)}});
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
    EXPECT_TRUE(store->getBoolForKey("Sound", true));
    store->setStringForKey("k", "other");
    ASSERT_TRUE(store->flush());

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

    EXPECT_FALSE(store->flush());
    std::filesystem::create_directory(sub);
    EXPECT_TRUE(store->flush());
    EXPECT_EQ(reopen()->getStringForKey("k"), "v");
}
