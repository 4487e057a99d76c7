/*
 * Checks that FileUtils::getFileDataFromZip returns a member's exact bytes or an empty string. The
 * fixture builds a real archive with libzip in a temporary directory, and the tests read it back,
 * or replace, remove or damage it and read again. The larger contents come from binaryBytes(), a
 * fixed formula, and the same member list serves for writing and for comparing. FileUtils keeps an
 * archive open between reads, so a change on disk has to be noticed.
 */
#include <zip.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "TempDir.h"
#include "engine/storage/FileUtils.h"

using engine::FileUtils;
using storage_test::readRaw;
using storage_test::TempDir;
using storage_test::writeRaw;

namespace {

struct Member {
    std::string name;
    std::string bytes;
    bool compress;
};

// Builds an archive with libzip itself, the way the level tools do.
void writeArchive(const std::string& path, const std::vector<Member>& members) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    // A failed ASSERT leaves only this helper, not the calling test, which runs on.
    ASSERT_NE(archive, nullptr);
    for (const auto& member : members) {
        // The last argument 0 tells libzip not to free the buffer. The bytes are read when
        // zip_close() writes the archive, so the members must live until then.
        zip_source_t* source =
            zip_source_buffer(archive, member.bytes.data(), member.bytes.size(), 0);
        const zip_int64_t index =
            zip_file_add(archive, member.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0);
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                 member.compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

std::string binaryBytes(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        // Keeps the low byte of i * 7919 / 8: index 1 gives 989, stored as 221, and index 2 gives
        // 1979, stored as 187.
        bytes[i] = static_cast<char>((i * 7919) >> 3);
    }
    return bytes;
}

class ZipTest : public ::testing::Test {
protected:
    void SetUp() override {
        files_->setWritablePath(dir_.path());
        // Lets a test name the archive by data.bin alone, without its directory.
        files_->setSearchPaths({dir_.path()});
        writeArchive(archive_, members_);
    }
    void TearDown() override { FileUtils::destroyInstance(); }

    TempDir dir_;
    FileUtils* files_ = FileUtils::getInstance();
    const std::string archive_ = dir_.file("data.bin");
    // One stored member, one deflated member and one without bytes. The stored one appears
    // unchanged in the archive, which the checksum test relies on to find it.
    const std::vector<Member> members_{
        {"data/1.bin", binaryBytes(48), false},
        {"data/2.bin", binaryBytes(200000), true},
        {"data/empty.bin", "", false},
    };
};

}  // namespace

TEST_F(ZipTest, ReadsStoredAndCompressedMembers) {
    EXPECT_EQ(files_->getFileDataFromZip(archive_, "data/1.bin"), members_[0].bytes);
    EXPECT_EQ(files_->getFileDataFromZip(archive_, "data/2.bin"), members_[1].bytes);
    EXPECT_EQ(files_->getFileDataFromZip("data.bin", "data/1.bin"), members_[0].bytes);
}

// The archive stays open between reads; a replaced, rewritten or removed file must not be read
// through what was opened before.
TEST_F(ZipTest, ReadsTheArchiveAsItIsNowAfterItChanged) {
    ASSERT_EQ(files_->getFileDataFromZip(archive_, "data/1.bin"), members_[0].bytes);
    const std::string replaced = binaryBytes(64) + "new";
    writeArchive(archive_, {{"data/1.bin", replaced, true}});
    EXPECT_EQ(files_->getFileDataFromZip(archive_, "data/1.bin"), replaced);
    EXPECT_EQ(files_->getFileDataFromZip(archive_, "data/2.bin"), "");

    const std::string other = dir_.file("other.bin");
    writeArchive(other, {{"data/1.bin", "elsewhere", false}});
    // writeRaw() truncates and rewrites the same file, so noticing a new file in its place would
    // not be enough.
    writeRaw(archive_, readRaw(other));
    EXPECT_EQ(files_->getFileDataFromZip(archive_, "data/1.bin"), "elsewhere");
    EXPECT_EQ(files_->getFileDataFromZip(other, "data/1.bin"), "elsewhere");

    std::remove(archive_.c_str());
    EXPECT_EQ(files_->getFileDataFromZip(archive_, "data/1.bin"), "");
    writeArchive(archive_, members_);
    EXPECT_EQ(files_->getFileDataFromZip(archive_, "data/2.bin"), members_[1].bytes);
}

TEST_F(ZipTest, MissingArchivesAndMembersGiveNoBytes) {
    // Member names are case-sensitive. An empty member gives the same result as a missing one, so
    // callers cannot tell them apart. The last case passes a directory as the archive.
    const std::pair<std::string, std::string> cases[] = {
        {dir_.file("data.bin"), "data/3.bin"},
        {dir_.file("data.bin"), "DATA/1.bin"},
        {dir_.file("data.bin"), "data/empty.bin"},
        {dir_.file("data.bin"), ""},
        {dir_.file("other.bin"), "data/1.bin"},
        {"", "data/1.bin"},
        {dir_.path(), "data/1.bin"},
    };
    for (const auto& [archive, member] : cases) {
        EXPECT_EQ(files_->getFileDataFromZip(archive, member), "") << archive << " " << member;
    }
}

TEST_F(ZipTest, AMemberThatFailsItsChecksumGivesNoBytes) {
    std::string bytes = readRaw(archive_);
    const auto at = bytes.find(members_[0].bytes.substr(0, 16));
    ASSERT_NE(at, std::string::npos);
    // Flips one bit inside the 48 stored bytes, turning 0x55 into 0x15, while the CRC-32 recorded
    // in the archive stays as it was.
    bytes[at + 5] = static_cast<char>(bytes[at + 5] ^ 0x40);
    writeRaw(archive_, bytes);
    EXPECT_EQ(files_->getFileDataFromZip(archive_, "data/1.bin"), "");
}

// Damaged archives must give the member's true bytes or nothing, never a crash.
TEST_F(ZipTest, SurvivesTruncatedAndRandomBytes) {
    writeArchive(archive_, {members_[0], {"data/3.bin", binaryBytes(3000), true}});
    const std::string valid = readRaw(archive_);
    const std::string damaged = dir_.file("damaged.bin");
    auto check = [&](const std::string& bytes) {
        writeRaw(damaged, bytes);
        const std::string got = files_->getFileDataFromZip(damaged, "data/1.bin");
        if (!got.empty()) {
            EXPECT_EQ(got, members_[0].bytes);
        }
        (void)files_->getFileDataFromZip(damaged, "data/3.bin");
    };
    for (size_t length = 0; length < valid.size(); length += 7) {
        check(valid.substr(0, length));
    }
    std::mt19937 random(77);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 300; ++round) {
        std::string mutated = valid;
        // Changes 1 to 6 bytes, as i starts at 0 and round % 6 is at most 5.
        for (int i = 0; i <= round % 6; ++i) {
            mutated[random() % mutated.size()] = static_cast<char>(byte(random));
        }
        check(mutated);
    }
    for (int round = 0; round < 50; ++round) {
        // Starts with the signature of a zip local file header, so that the noise looks like an
        // archive at first.
        std::string noise = "PK\x03\x04" + std::string(random() % 400, '\0');
        for (size_t i = 4; i < noise.size(); ++i) {
            noise[i] = static_cast<char>(byte(random));
        }
        check(noise);
    }
}
