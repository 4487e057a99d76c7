/*
 * Checks that a device identifier, 32 lowercase hex digits, survives later runs and damage to its
 * files. The DeviceId tests call loadOrCreateDeviceId on a scratch directory, then damage or
 * inspect the files there with readFile and writeFile. The DesktopHost tests reach the identifier
 * through CommonUtils::getDeviceUID once start() has registered the host services, so they also
 * cover its lifetime within one run and across a restart.
 */
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "HostFixture.h"
#include "ScratchDir.h"
#include "game/common/CommonUtils.h"
#include "host/desktop/services/DeviceId.h"

using vantorelle::CommonUtils;
using vantorelle::desktop::kDeviceIdCopyFile;
using vantorelle::desktop::kDeviceIdFile;
using vantorelle::desktop::loadOrCreateDeviceId;
using vantorelle::test::DesktopHost;
using vantorelle::test::ScratchDir;

namespace {

std::string readFile(const std::filesystem::path& path) {
    // Binary mode keeps newlines untranslated, so comparisons are byte for byte. A file that can't
    // be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    // The temporary stream truncates the file and closes it at the end of this statement, so the
    // next call sees the new bytes. It creates no directories.
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(DeviceId, IsMadeOnceAndReadBackOnLaterRuns) {
    ScratchDir dir;
    // Neither level exists yet, so the first call has to create both.
    const auto where = dir.path() / "nested" / "data";
    std::string error;
    const auto first = loadOrCreateDeviceId(where, &error);
    ASSERT_TRUE(first) << error;
    EXPECT_EQ(first->size(), 32u);
    EXPECT_EQ(first->find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(readFile(where / kDeviceIdFile), *first + "\n");
    EXPECT_EQ(loadOrCreateDeviceId(where, &error), first);

    ScratchDir other;
    const auto elsewhere = loadOrCreateDeviceId(other.path(), &error);
    ASSERT_TRUE(elsewhere) << error;
    EXPECT_NE(*elsewhere, *first);
}

TEST(DeviceId, ADamagedFileIsReplacedByAValidIdentifier) {
    ScratchDir dir;
    // Empty, too short, upper-case hex and 34 digits instead of 32. The cases share one directory,
    // so the checks ask for a valid identifier, not for a new one.
    for (const std::string damaged :
         {"", "short", "0123456789ABCDEF0123456789ABCDEF", "0123456789abcdef0123456789abcdef00"}) {
        SCOPED_TRACE("file \"" + damaged + "\"");
        writeFile(dir.path() / kDeviceIdFile, damaged);
        const auto id = loadOrCreateDeviceId(dir.path(), nullptr);
        ASSERT_TRUE(id);
        EXPECT_EQ(id->size(), 32u);
        EXPECT_EQ(readFile(dir.path() / kDeviceIdFile), *id + "\n");
    }
}

// Every info token includes the identifier: whatever happens to the file or to its copy alone,
// the identifier stays the same and both files are whole again afterwards.
TEST(DeviceId, EitherCopyAloneKeepsTheIdentifierThroughDamage) {
    struct Damage {
        const char* name;
        // A plain function pointer: the lambdas below can convert to it only because they capture
        // nothing.
        void (*apply)(const std::filesystem::path& path);
    };
    const Damage kDamage[] = {
        {"truncate",
         [](const std::filesystem::path& path) { writeFile(path, readFile(path).substr(0, 20)); }},
        {"empty", [](const std::filesystem::path& path) { writeFile(path, ""); }},
        {"flip a byte",
         [](const std::filesystem::path& path) {
             std::string bytes = readFile(path);
             // A '0' becomes '1', any other digit '0'. The result still looks like an identifier,
             // so checking length and digits alone can't reveal this damage.
             bytes[5] = bytes[5] == '0' ? '1' : '0';  // still 32 hex digits
             writeFile(path, bytes);
         }},
        {"junk",
         [](const std::filesystem::path& path) {
             // The literal is split because a hex escape takes in every hex digit after it, and
             // the E would count as one.
             writeFile(path,
                       "\x7f"
                       "ELF junk");
         }},
        {"delete", [](const std::filesystem::path& path) { std::filesystem::remove(path); }},
    };
    ScratchDir dir;
    const auto first = loadOrCreateDeviceId(dir.path(), nullptr);
    ASSERT_TRUE(first);
    const std::string file = readFile(dir.path() / kDeviceIdFile);
    const std::string copy = readFile(dir.path() / kDeviceIdCopyFile);
    // Each case starts from the files the previous call repaired, so the two file comparisons at
    // the end also guard the starting state of the next case.
    for (const char* damaged : {kDeviceIdFile, kDeviceIdCopyFile}) {
        for (const Damage& damage : kDamage) {
            SCOPED_TRACE(std::string(damaged) + ": " + damage.name);
            damage.apply(dir.path() / damaged);
            // Keeps whatever the repair prints out of the test output; the text itself isn't
            // checked.
            testing::internal::CaptureStderr();
            EXPECT_EQ(loadOrCreateDeviceId(dir.path(), nullptr), first);
            testing::internal::GetCapturedStderr();
            EXPECT_EQ(readFile(dir.path() / kDeviceIdFile), file);
            EXPECT_EQ(readFile(dir.path() / kDeviceIdCopyFile), copy);
        }
    }
}

// With both copies damaged the identity is gone; the new one is announced and the old file kept.
TEST(DeviceId, ANewIdentifierIsNeverMadeSilently) {
    ScratchDir dir;
    ASSERT_TRUE(loadOrCreateDeviceId(dir.path(), nullptr));
    writeFile(dir.path() / kDeviceIdFile, "damaged");
    writeFile(dir.path() / kDeviceIdCopyFile, "damaged too");
    testing::internal::CaptureStderr();
    const auto id = loadOrCreateDeviceId(dir.path(), nullptr);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(id);
    EXPECT_NE(log.find("no valid device identifier"), std::string::npos) << log;
    // The bytes of the damaged main file must survive under this other name.
    EXPECT_EQ(readFile(dir.path() / "mobile-id.damaged"), "damaged");
}

TEST(DeviceId, KeepsAValidFileWrittenWithoutANewline) {
    ScratchDir dir;
    writeFile(dir.path() / kDeviceIdFile, "00112233445566778899aabbccddeeff");
    // An empty optional compares unequal to the text, so this also fails if no identifier is
    // returned.
    EXPECT_EQ(loadOrCreateDeviceId(dir.path(), nullptr), "00112233445566778899aabbccddeeff");
}

TEST(DeviceId, AnUnusableDirectoryGivesNoIdentifier) {
    ScratchDir dir;
    // A regular file stands where a parent directory is needed, so the data directory can't be
    // created beneath it.
    writeFile(dir.path() / "plain-file", "x");
    std::string error;
    EXPECT_FALSE(loadOrCreateDeviceId(dir.path() / "plain-file" / "data", &error));
    EXPECT_FALSE(error.empty());
    // The error text may still be the one from the call above, so only the result is checked for
    // the empty path.
    EXPECT_FALSE(loadOrCreateDeviceId({}, &error));
}

TEST_F(DesktopHost, DeviceUidIsTheSameAfterARestart) {
    start();
    const std::string first = CommonUtils::getDeviceUID();
    EXPECT_EQ(first.size(), 32u);
    // Ends the first run before the second begins. Both use the same data directory, so the
    // identifier has to come back from disk.
    services_.reset();
    start();
    EXPECT_EQ(CommonUtils::getDeviceUID(), first);
}

TEST_F(DesktopHost, DeviceUidIsEmptyButStableWhenItCannotBeKept) {
    writeFile(data_.path() / "plain-file", "x");
    auto given = options();
    given.dataDirectory = data_.path() / "plain-file";
    start(std::move(given));
    EXPECT_EQ(CommonUtils::getDeviceUID(), "");
    // With the obstacle gone the directory could now be created, yet the running host must keep
    // answering with the empty identifier.
    std::filesystem::remove(data_.path() / "plain-file");
    EXPECT_EQ(CommonUtils::getDeviceUID(), "") << "the identifier never changes during a run";
}

}  // namespace
