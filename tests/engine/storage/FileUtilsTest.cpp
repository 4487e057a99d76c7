/*
 * Exercises the FileUtils singleton on a temporary tree: names are looked up in the search
 * directories, files are read and written whole, and property lists are turned into maps and back.
 * Each test starts from the same two search directories with a writable directory beside them, and
 * drops the singleton at the end, so settings do not leak into the next test. Failed relative
 * lookups and failed reads come back as empty values, failed writes as false.
 */
#include "engine/storage/FileUtils.h"

#include <gtest/gtest.h>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "TempDir.h"
#include "engine/storage/Plist.h"

using engine::FileUtils;
using engine::Plist;
using engine::Variant;
using engine::VariantMap;
using engine::VariantVector;
using storage_test::readRaw;
using storage_test::TempDir;
using storage_test::writeRaw;

namespace {

// Resources in two search directories, the writable directory apart from both.
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir_.file("hd"));
        std::filesystem::create_directories(dir_.file("res/localized/en"));
        std::filesystem::create_directories(dir_.file("res/folder"));
        writeRaw(dir_.file("hd/sheet.plist"), "hd sheet");
        // The same name as in hd with other text, so a read tells which directory it came from.
        writeRaw(dir_.file("res/sheet.plist"), "res sheet");
        writeRaw(dir_.file("res/localized/en/string.plist"), "en");
        files_->setWritablePath(dir_.file("writable"));
        files_->setSearchPaths({dir_.file("hd"), dir_.file("res")});
    }
    void TearDown() override { FileUtils::destroyInstance(); }

    TempDir dir_;
    // Fetched anew for each test, because gtest builds a fresh fixture object and TearDown
    // destroys the instance.
    FileUtils* files_ = FileUtils::getInstance();
};

}  // namespace

TEST_F(FileUtilsTest, WritablePathIsAbsoluteEndsInSlashAndExists) {
    files_->setWritablePath(dir_.file("deep/er"));
    EXPECT_EQ(files_->getWritablePath(), dir_.file("deep/er/"));
    EXPECT_TRUE(std::filesystem::is_directory(dir_.file("deep/er")));

    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    // The path must be made absolute when it is set, since the working directory is back to the
    // old one before the result is read. The directory rel does not exist, so the step through it
    // has to be removed from the text alone.
    files_->setWritablePath("./rel/../relative");
    std::filesystem::current_path(previous);
    EXPECT_EQ(files_->getWritablePath(), dir_.file("relative/"));
}

TEST_F(FileUtilsTest, TheDefaultWritablePathFollowsTheDataHome) {
    const char* previous = std::getenv("XDG_DATA_HOME");
    // Copied, because a later setenv may invalidate what getenv returned; afterwards previous only
    // says whether the variable was set.
    const std::string saved = previous ? previous : "";
    setenv("XDG_DATA_HOME", dir_.file("data").c_str(), 1);
    // An empty path selects the default, which is read while the variable still points at the
    // test's directory.
    files_->setWritablePath("");
    const std::string path = files_->getWritablePath();
    previous ? setenv("XDG_DATA_HOME", saved.c_str(), 1) : unsetenv("XDG_DATA_HOME");

    EXPECT_EQ(path, dir_.file("data/") + program_invocation_short_name + "/");
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

TEST_F(FileUtilsTest, ResolvesNamesThroughSearchPathsInOrder) {
    struct Case {
        std::string name;
        std::string expected;
    };
    // An empty result means not found. An absolute name comes back even when no such file exists,
    // so a non-empty result is no proof of a file.
    const Case cases[] = {
        {"sheet.plist", dir_.file("hd/sheet.plist")},  // the first directory wins
        {"localized/en/string.plist", dir_.file("res/localized/en/string.plist")},
        {"missing.plist", ""},
        {"folder", ""},  // directories are not files
        {"", ""},
        {"/no/such/file", "/no/such/file"},  // absolute names pass through
        {dir_.file("res/sheet.plist"), dir_.file("res/sheet.plist")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(files_->fullPathForFilename(c.name), c.expected);
    }
    EXPECT_EQ(files_->getSearchPaths(),
              (std::vector<std::string>{dir_.file("hd/"), dir_.file("res/")}));
}

TEST_F(FileUtilsTest, NewSearchPathsReplaceTheOldOnes) {
    files_->setSearchPaths({dir_.file("res/")});
    EXPECT_EQ(files_->getStringFromFile("sheet.plist"), "res sheet");
    files_->setSearchPaths({dir_.file("hd")});
    // The file is still on disk under res; it is out of reach because that directory has left the
    // list.
    EXPECT_FALSE(files_->isFileExist("localized/en/string.plist"));
    EXPECT_EQ(files_->getSearchPaths(), std::vector<std::string>{dir_.file("hd/")});
}

TEST_F(FileUtilsTest, WithoutSearchPathsNamesAreRelativeToTheCurrentDirectory) {
    files_->setSearchPaths({});
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    // Both calls need the changed working directory: the name comes back still relative, and the
    // file is opened from there.
    const std::string found = files_->fullPathForFilename("res/sheet.plist");
    const std::string text = files_->getStringFromFile("hd/sheet.plist");
    std::filesystem::current_path(previous);

    EXPECT_EQ(found, "res/sheet.plist");
    EXPECT_EQ(text, "hd sheet");
}

TEST_F(FileUtilsTest, ReadsWholeFilesAndTreatsMissingOnesAsAbsent) {
    const std::string binary("\0\x01\xff\r\n", 5);
    writeRaw(dir_.file("res/blob.bin"), binary);
    EXPECT_EQ(files_->getDataFromFile("blob.bin"), binary);
    EXPECT_TRUE(files_->isFileExist("blob.bin"));
    EXPECT_TRUE(files_->isFileExist(dir_.file("res/blob.bin")));

    // An empty file reads as an empty string too, so isFileExist is needed to tell that a file is
    // absent.
    EXPECT_EQ(files_->getDataFromFile("missing.bin"), "");
    EXPECT_EQ(files_->getDataFromFile(dir_.file("missing.bin")), "");
    EXPECT_EQ(files_->getDataFromFile(dir_.file("res/folder")), "");
    EXPECT_FALSE(files_->isFileExist(dir_.file("res/folder")));
    EXPECT_FALSE(files_->isFileExist("missing.bin"));
}

TEST_F(FileUtilsTest, WritesGoToTheGivenPathAndReplaceWholeFiles) {
    const std::string path = files_->getWritablePath() + "data.bin";
    ASSERT_TRUE(files_->writeDataToFile(std::string(1000, 'a'), path));
    // Five bytes over a thousand: any remainder of the old content would show in the next read.
    ASSERT_TRUE(files_->writeStringToFile("short", path));
    EXPECT_EQ(files_->getStringFromFile(path), "short");
    EXPECT_FALSE(files_->writeStringToFile("x", dir_.file("nowhere/data.bin")));
}

TEST_F(FileUtilsTest, ValueMapsRoundTripAndTheFileHoldsExactlyTheWrittenBytes) {
    // Array, string and integer values each have to survive the round trip.
    const VariantMap map{
        {"FB6E9A97-795C-4CCA-BDC9-E742359D659F",
         Variant(VariantVector{Variant("q1"), Variant("q2")})},
        {"LevelInfo_3", Variant("c2VjcmV0")},
        {"count", Variant(3)},
    };
    const std::string path = files_->getWritablePath() + "ZuvozeInfoPassed.plist";
    ASSERT_TRUE(files_->writeValueMapToFile(map, path));
    EXPECT_EQ(readRaw(path), Plist::writeDictionary(map));
    EXPECT_EQ(files_->getValueMapFromFile(path), map);
}

TEST_F(FileUtilsTest, DamagedOrMissingPlistFilesReadAsEmptyMaps) {
    const std::string path = files_->getWritablePath() + "info.plist";
    const std::string valid = Plist::writeDictionary({{"k", Variant("v")}});
    // Cut in half, the list is no longer well formed; the reader must give an empty map, not the
    // entries it met before the cut.
    writeRaw(path, valid.substr(0, valid.size() / 2));
    EXPECT_TRUE(files_->getValueMapFromFile(path).empty());
    writeRaw(path, "");
    EXPECT_TRUE(files_->getValueMapFromFile(path).empty());
    EXPECT_TRUE(files_->getValueMapFromFile("missing.plist").empty());
    EXPECT_TRUE(files_->getValueMapFromFile(dir_.file("res/folder")).empty());
}
