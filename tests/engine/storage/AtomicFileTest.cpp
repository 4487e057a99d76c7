/*
 * Checks writeFileAtomically on real files in a temporary directory: what the target holds
 * afterwards, what an already open descriptor still sees, and what is left when a write fails.
 * Contents are read back with readRaw, apart from the function under test, and entryCount shows
 * whether a temporary file was left beside the target.
 */
#include "engine/storage/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <filesystem>

#include "TempDir.h"

using engine::writeFileAtomically;
using storage_test::readRaw;
using storage_test::TempDir;
using storage_test::writeRaw;

namespace {

// Counts files and directories directly inside, not those further down.
size_t entryCount(const std::string& directory) {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(directory)) {
        ++count;
    }
    return count;
}

}  // namespace

TEST(AtomicFile, CreatesAndReplacesFilesLeavingNoTemporaryBehind) {
    TempDir dir;
    const std::string path = dir.file("a.bin");
    // The length is given because the text holds a NUL byte, at which a plain C string would end.
    const std::string binary("x\0y\r\n", 5);

    ASSERT_TRUE(writeFileAtomically(path, binary));
    EXPECT_EQ(readRaw(path), binary);
    ASSERT_TRUE(writeFileAtomically(path, "shorter"));
    EXPECT_EQ(readRaw(path), "shorter");
    ASSERT_TRUE(writeFileAtomically(path, ""));
    EXPECT_EQ(readRaw(path), "");
    EXPECT_EQ(entryCount(dir.path()), 1u);
}

// A reader that opened the old file keeps seeing it whole: the new content arrives as a new
// file renamed into place, never as an overwrite of the old bytes.
TEST(AtomicFile, OpenReadersKeepTheOldContent) {
    TempDir dir;
    const std::string path = dir.file("store.plist");
    const std::string oldContent(5000, 'o');
    writeRaw(path, oldContent);
    const int fd = open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);

    ASSERT_TRUE(writeFileAtomically(path, std::string(10, 'n')));

    // One byte more than the old content, so that a longer file would show as a read of 5001.
    std::string seen(oldContent.size() + 1, '\0');
    const ssize_t got = pread(fd, seen.data(), seen.size(), 0);
    close(fd);
    ASSERT_EQ(got, static_cast<ssize_t>(oldContent.size()));
    seen.resize(static_cast<size_t>(got));
    EXPECT_EQ(seen, oldContent);
    EXPECT_EQ(readRaw(path), std::string(10, 'n'));
}

TEST(AtomicFile, FailsWithoutSideEffects) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("sub"));
    writeRaw(dir.file("sub/keep.txt"), "keep");

    EXPECT_FALSE(writeFileAtomically(dir.file("missing/a.bin"), "x"));
    EXPECT_FALSE(writeFileAtomically(dir.file("sub"), "x"));  // a directory is never replaced
    EXPECT_FALSE(writeFileAtomically(dir.file("sub/"), "x"));
    EXPECT_FALSE(writeFileAtomically("", "x"));

    EXPECT_TRUE(std::filesystem::is_directory(dir.file("sub")));
    EXPECT_EQ(readRaw(dir.file("sub/keep.txt")), "keep");
    // The failed writes left neither a temporary nor a directory named missing.
    EXPECT_EQ(entryCount(dir.path()), 1u);
    EXPECT_EQ(entryCount(dir.file("sub")), 1u);
}

TEST(AtomicFile, AReplacedFileKeepsItsPermissions) {
    TempDir dir;
    const std::string path = dir.file("private.plist");
    writeRaw(path, "old");
    namespace fs = std::filesystem;
    // The write puts a new file in place, so it has to carry the mode over from the old one.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);

    ASSERT_TRUE(writeFileAtomically(path, "new"));
    EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}
