/*
 * Checks the packing of levels by writing archives into a scratch folder and reading them back
 * with libzip and the game's cipher. The fixture gives each test an empty folder and the same
 * three levels. Both functions under test return false on failure and put the reason in `error`,
 * which the tests print or check. Reading the key file is tested apart from the archive, with
 * small files written on the spot.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/common/Cipher.h"
#include "tools/levelgen/Archive.h"

namespace vantorelle::levelgen {
namespace {

constexpr const char* kKey = "abcdefghijklmnopqrstuv";

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty text, so
// the writes are asserted before two files are compared.
std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A scratch folder of the test's own, removed afterwards.
class ArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name keeps the folders of different tests apart.
        dir_ = std::filesystem::temp_directory_path() /
               ("levelgen-archive-" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was cut short may have left this folder behind, and old files would spoil the
        // checks.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path dir_;
    const std::vector<std::string> levels_ = {"3|,3,,,3,,2,,1|1,,,1,1,,,,,", "1|0,|,",
                                              "2|1,,,1|1,,,,"};
};

TEST_F(ArchiveTest, OneStoredEncryptedMemberPerLevel) {
    const std::string path = (dir_ / "data.bin").string();
    std::string error;
    ASSERT_TRUE(writeLevelArchive(levels_, kKey, path, error)) << error;

    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
    ASSERT_NE(archive, nullptr);
    ASSERT_EQ(zip_get_num_entries(archive, 0), 3);
    for (std::size_t at = 0; at < levels_.size(); ++at) {
        // Members are numbered from 1, so the level at index 0 is data/1.bin.
        const std::string name = "data/" + std::to_string(at + 1) + ".bin";
        zip_stat_t stat;
        ASSERT_EQ(zip_stat(archive, name.c_str(), 0, &stat), 0) << name;
        EXPECT_EQ(stat.comp_method, ZIP_CM_STORE);
        // Encrypted text comes in whole 16-byte blocks, so the member is padded and its size is
        // not that of the level.
        EXPECT_EQ(stat.size % 16, 0u);
        std::string bytes(stat.size, '\0');
        zip_file_t* member = zip_fopen(archive, name.c_str(), 0);
        ASSERT_NE(member, nullptr);
        // zip_fread gives the count of bytes read or -1, so this one comparison catches a short
        // read and a failed one.
        ASSERT_EQ(zip_fread(member, bytes.data(), bytes.size()),
                  static_cast<zip_int64_t>(bytes.size()));
        zip_fclose(member);
        EXPECT_EQ(cipher::decryptBytes(kKey, bytes), levels_[at]);
        EXPECT_EQ(bytes.find(levels_[at]), std::string::npos);  // not stored in clear
    }
    // Neither a fourth member nor one counted from zero may exist; a negative index means the name
    // was not found.
    EXPECT_LT(zip_name_locate(archive, "data/4.bin", 0), 0);
    EXPECT_LT(zip_name_locate(archive, "data/0.bin", 0), 0);
    zip_close(archive);
}

// Zip entries carry a modification time, so equal files need one that does not follow the clock,
// and an encryption without a random part.
TEST_F(ArchiveTest, SameInputSameBytes) {
    std::string error;
    const auto first = dir_ / "first.bin";
    const auto second = dir_ / "second.bin";
    ASSERT_TRUE(writeLevelArchive(levels_, kKey, first.string(), error)) << error;
    ASSERT_TRUE(writeLevelArchive(levels_, kKey, second.string(), error)) << error;
    EXPECT_EQ(readAll(first), readAll(second));
    // Another key gives another archive.
    const auto other = dir_ / "other.bin";
    // This key is 22 characters long like kKey, so only its content makes the difference.
    ASSERT_TRUE(writeLevelArchive(levels_, "another key of 22 char", other.string(), error));
    EXPECT_NE(readAll(first), readAll(other));
}

TEST_F(ArchiveTest, ReplacesAnOldArchiveWhole) {
    const auto path = dir_ / "data.bin";
    std::string error;
    ASSERT_TRUE(writeLevelArchive(levels_, kKey, path.string(), error)) << error;
    ASSERT_TRUE(writeLevelArchive({levels_[0]}, kKey, path.string(), error)) << error;
    int code = 0;
    zip_t* archive = zip_open(path.string().c_str(), ZIP_RDONLY, &code);
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(zip_get_num_entries(archive, 0), 1);
    zip_close(archive);
}

TEST_F(ArchiveTest, FailsClearlyWhereItCannotWrite) {
    std::string error;
    // The parent folder does not exist, and the writer is expected to report that rather than
    // create it.
    EXPECT_FALSE(writeLevelArchive(levels_, kKey, (dir_ / "missing" / "data.bin").string(), error));
    EXPECT_FALSE(error.empty());
}

TEST_F(ArchiveTest, KeyFileMustHoldTheKeySetting) {
    const auto write = [&](const std::string& name, const std::string& text) {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is handed on for reading.
        std::ofstream(dir_ / name, std::ios::binary) << text;
        return (dir_ / name).string();
    };
    std::string key;
    std::string error;
    EXPECT_TRUE(readKeyFile(write("plain", kKey), key, error));
    EXPECT_EQ(key, kKey);
    // A line ending after the key, as editors leave it, is not part of the key.
    EXPECT_TRUE(readKeyFile(write("newline", std::string(kKey) + "\r\n"), key, error));
    EXPECT_EQ(key, kKey);
    // Five characters are too few for a key, and a file that is not there is refused in the same
    // way.
    EXPECT_FALSE(readKeyFile(write("short", "short"), key, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(readKeyFile((dir_ / "none").string(), key, error));
}

}  // namespace
}  // namespace vantorelle::levelgen
