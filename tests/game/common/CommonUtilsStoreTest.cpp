/*
 * Exercises the parts of CommonUtils and LocalLanguage that work on stored data: level texts,
 * encrypted resources, the sound and music switches and the string table. The fixture points
 * FileUtils at two temporary directories, one for the shipped resources and one for writable
 * storage, so a test can damage or replace files on either side. A level request leads from the
 * shipped data.bin to its copy in the writable directory, and there to the encrypted member with
 * the level's number. State is held in singletons, so destroying one within a test has the effect
 * of a restart.
 */
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include <gtest/gtest.h>
#include <zip.h>

#include "TempDir.h"
#include "engine/director/Director.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/KeyValueStore.h"
#include "game/common/Cipher.h"
#include "game/common/CommonUtils.h"
#include "game/common/LocalLanguage.h"
#include "vantorelle/BuildSettings.h"

using vantorelle::CommonUtils;
using vantorelle::LocalLanguage;

namespace {

// A writable directory and a resource directory of their own for every test.
class CommonUtilsStore : public testing::Test {
protected:
    // An ofstream creates files but no directories, so the language folders must exist before a
    // test writes a table into them.
    void SetUp() override {
        std::filesystem::create_directories(resources() + "localized/en");
        std::filesystem::create_directories(resources() + "localized/zh");
        files()->setWritablePath(writable_.path());
        files()->setSearchPaths({resources()});
    }
    // The singletons were set up with this test's temporary directories, and the language override
    // is global too; left alone, both would reach into the next test.
    void TearDown() override {
        LocalLanguage::destroyInstance();
        engine::KeyValueStore::destroyInstance();
        engine::FileUtils::destroyInstance();
        engine::Director::getInstance().setLanguageOverride(std::nullopt);
    }

    static engine::FileUtils* files() { return engine::FileUtils::getInstance(); }
    // File names are appended directly, so the path has to end with a separator.
    std::string resources() const { return resources_.path(); }

    static void writeFile(const std::string& path, const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before the next step reads it.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // A missing file reads as an empty string, because the unopened stream yields no characters.
    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // A level archive whose members are the given level texts, numbered from 1.
    static void writeArchive(const std::string& path, const std::vector<std::string>& levels) {
        int error = 0;
        // ZIP_TRUNCATE discards an archive already at this path, which lets a test ship a new
        // build over the old one.
        zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        // A failed ASSERT leaves just this helper, not the test that called it.
        ASSERT_NE(archive, nullptr);
        std::vector<std::string> members;
        // libzip reads the buffers in zip_close, not when a source is made, so the strings must
        // neither die nor move before then. They live outside the loop, and the reserve stops
        // push_back from relocating them; a short string keeps its bytes inside the object, so
        // moving it would leave the source with a dead pointer.
        members.reserve(levels.size());
        for (std::size_t i = 0; i < levels.size(); ++i) {
            members.push_back(vantorelle::cipher::encryptBytes(settings(), levels[i]));
            // The closing 0 leaves the buffer with the string; otherwise libzip would free memory
            // it does not own.
            zip_source_t* source =
                zip_source_buffer(archive, members.back().data(), members.back().size(), 0);
            const std::string name = "data/" + std::to_string(i + 1) + ".bin";
            ASSERT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE), 0);
        }
        // This is where the archive is written, so a buffer or disk problem surfaces here.
        ASSERT_EQ(zip_close(archive), 0);
    }
    // The key of the build itself, so the code under test can open what the tests write.
    static std::string_view settings() { return vantorelle::settings::kCipherKey; }

    TempDir writable_;
    TempDir resources_;
};

TEST_F(CommonUtilsStore, LevelsComeFromTheWritableCopyOfTheArchive) {
    writeArchive(resources() + "data.bin", {"1|,|,", "2|1,,,1|1,,,,"});
    EXPECT_EQ(CommonUtils::getLevelInfo(2), "2|1,,,1|1,,,,");
    EXPECT_EQ(CommonUtils::getLevelInfo(1), "1|,|,");
    EXPECT_TRUE(files()->isFileExist(writable_.path() + "data.bin"));
    // Levels count from 1; a number outside the archive gives an empty text.
    EXPECT_EQ(CommonUtils::getLevelInfo(3), "");
    EXPECT_EQ(CommonUtils::getLevelInfo(0), "");

    // The copy stays from run to run while the shipped archive stays the same.
    const std::string copy = writable_.path() + "data.bin";
    // Copying again would give the file a new modification time.
    const auto copied = std::filesystem::last_write_time(copy);
    EXPECT_EQ(CommonUtils::getLevelInfo(1), "1|,|,");
    EXPECT_EQ(std::filesystem::last_write_time(copy), copied);
}

// The copy never outlives its shipped archive: damaged, cut short, from an older build or
// without its record, it is copied again, so every level opens and map and levels agree.
TEST_F(CommonUtilsStore, ADamagedOrOutdatedCopyIsReplacedFromTheShippedArchive) {
    struct Case {
        const char* name;
        std::function<void(const std::string& copy)> damage;
    };
    // An intact archive with a different level 1. It opens without an error, so the copy must be
    // recognised as outdated by something other than damage.
    const std::string older = writable_.path() + "older.bin";
    writeArchive(older, {"9|,,,,,,,,,|,,,,,,,,,"});
    // Cutting the file to 100 bytes loses the zip directory, which sits at its end.
    const Case kCases[] = {
        {"truncated", [](const std::string& copy) { std::filesystem::resize_file(copy, 100); }},
        {"emptied", [](const std::string& copy) { writeFile(copy, ""); }},
        {"junk", [](const std::string& copy) { writeFile(copy, std::string(4096, 'j')); }},
        {"an older build's, stamp lost",
         [&](const std::string& copy) {
             std::filesystem::copy_file(older, copy,
                                        std::filesystem::copy_options::overwrite_existing);
             // The record lies beside the copy as data.bin.stamp; with it gone, the older archive
             // has nothing to say where it came from.
             std::filesystem::remove(copy + ".stamp");
         }},
        {"a flipped byte in a member, size and stamp intact",
         [](const std::string& copy) {
             std::fstream file(copy, std::ios::in | std::ios::out | std::ios::binary);
             // A local zip header takes 30 bytes plus the name, here the 10 characters of
             // data/1.bin, so without extra fields offset 40 is the start of the member's data.
             // Opening for both reading and writing does not truncate, so the size stays the same.
             file.seekp(40);
             file.put('\x5a');
         }},
    };
    writeArchive(resources() + "data.bin", {"1|,|,", "2|1,,,1|1,,,,"});
    const std::string copy = writable_.path() + "data.bin";
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Makes sure there is a good copy to damage; from the second round on it is the one
        // repaired in the round before.
        ASSERT_EQ(CommonUtils::getLevelInfo(1), "1|,|,");
        c.damage(copy);
        EXPECT_EQ(CommonUtils::getLevelInfo(1), "1|,|,");
        EXPECT_EQ(CommonUtils::getLevelInfo(2), "2|1,,,1|1,,,,");
        // Comparing whole files rules out a level read straight from the shipped archive while a
        // bad copy stays behind.
        EXPECT_EQ(readFile(copy), readFile(resources() + "data.bin"));
    }

    // A new build ships other levels: they reach the existing install.
    writeArchive(resources() + "data.bin", {"7|,|,"});
    // The copy was intact this time, so it is the change of the shipped archive that must cause
    // the replacement.
    EXPECT_EQ(CommonUtils::getLevelInfo(1), "7|,|,");
    EXPECT_EQ(CommonUtils::getLevelInfo(2), "");
}

// A missing archive and one that is no zip file both look to the caller like an unknown level.
TEST_F(CommonUtilsStore, MissingOrDamagedArchiveGivesNoLevel) {
    EXPECT_EQ(CommonUtils::getLevelInfo(1), "");
    writeFile(resources() + "data.bin", "not a zip archive at all");
    EXPECT_EQ(CommonUtils::getLevelInfo(1), "");
}

TEST_F(CommonUtilsStore, EncryptedResourcesDecryptWhole) {
    const std::string text = "<map width=\"1\"/>";
    writeFile(resources() + "level.bin", vantorelle::cipher::encryptBytes(settings(), text));
    // Fifteen bytes are not a whole cipher block, so the result is empty rather than partly
    // decrypted.
    writeFile(resources() + "odd.bin", "fifteen bytes!!");
    EXPECT_EQ(CommonUtils::getBinFileContents("level.bin"), text);
    EXPECT_EQ(CommonUtils::getBinFileContents("missing.bin"), "");
    EXPECT_EQ(CommonUtils::getBinFileContents("odd.bin"), "");
    EXPECT_EQ(CommonUtils::getBinFileContents(""), "");
    EXPECT_EQ(CommonUtils::getBinFileContents(nullptr), "");
}

TEST_F(CommonUtilsStore, StringCipherRoundTripsWithTheBuildKey) {
    const std::string sixteen = "0123456789abcdef";
    // Sixteen characters fill one block exactly and get no further one: 16 bytes are 24 Base64
    // characters.
    EXPECT_EQ(CommonUtils::encrypt(sixteen.c_str()).size(), 24u);
    EXPECT_EQ(CommonUtils::decrypt(CommonUtils::encrypt(sixteen.c_str()).c_str()), sixteen);
    EXPECT_EQ(CommonUtils::decrypt(CommonUtils::encrypt("x").c_str()), "x");
    EXPECT_EQ(CommonUtils::encrypt(""), "");
    EXPECT_EQ(CommonUtils::decrypt("not base64!"), "");
    EXPECT_EQ(CommonUtils::base64Decrypt(CommonUtils::base64Encrypt("snow").c_str()), "snow");

    // The overloads that take a buffer and a length work in place, so the same block goes through
    // both directions.
    unsigned char block[16] = {'a', 'b'};
    CommonUtils::encrypt(block, 16);
    EXPECT_NE(block[0], 'a');
    CommonUtils::decrypt(block, 16);
    EXPECT_EQ(block[0], 'a');
    CommonUtils::decrypt(block, 15);  // not whole blocks: left alone
    EXPECT_EQ(block[0], 'a');
}

TEST_F(CommonUtilsStore, SwitchesDefaultOnAndPersist) {
    EXPECT_TRUE(CommonUtils::getSoundAvailable());
    EXPECT_TRUE(CommonUtils::getMusicAvailable());
    CommonUtils::setSoundAvailable(false);
    engine::KeyValueStore::destroyInstance();  // as after a restart
    // The new store has to load the value, so false here shows that it was saved and not just held
    // in memory. Music is stored apart from sound and stays on.
    EXPECT_FALSE(CommonUtils::getSoundAvailable());
    EXPECT_TRUE(CommonUtils::getMusicAvailable());
}

TEST_F(CommonUtilsStore, StringTableFollowsTheDeviceLanguage) {
    const char* plist = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>Home</key><string>%s</string></dict></plist>)";
    char buffer[256];
    // The template takes about 115 bytes, so there is room for a short text; snprintf would cut a
    // longer one without failing the test.
    std::snprintf(buffer, sizeof buffer, plist, "Home page");
    writeFile(resources() + "localized/en/string.plist", buffer);
    std::snprintf(buffer, sizeof buffer, plist, "主页");
    writeFile(resources() + "localized/zh/string.plist", buffer);

    // There is no table for this language, so the English one is used.
    engine::Director::getInstance().setLanguageOverride(engine::Language::Other);
    EXPECT_EQ(LocalLanguage::getInstance()->localizedString("Home"), "Home page");
    // An unknown key comes back as its own text.
    EXPECT_EQ(LocalLanguage::getInstance()->localizedString("Nope"), "Nope");

    // The language is read when the table is created.
    engine::Director::getInstance().setLanguageOverride(engine::Language::Chinese);
    EXPECT_EQ(LocalLanguage::getInstance()->localizedString("Home"), "Home page");
    LocalLanguage::destroyInstance();
    EXPECT_EQ(LocalLanguage::getInstance()->localizedString("Home"), "主页");
}

// SetUp makes the language folders but no string.plist, so the lookup has no table to work with. A
// null key has no text to give back and yields an empty string.
TEST_F(CommonUtilsStore, MissingTableGivesKeysBack) {
    EXPECT_EQ(LocalLanguage::getInstance()->localizedString("LevelIdx"), "LevelIdx");
    EXPECT_EQ(LocalLanguage::getInstance()->localizedString(nullptr), "");
}

}  // namespace
