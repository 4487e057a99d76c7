// The encrypted page: raw ciphertext of the whole document, read back with the cipher, and the
// key file checks.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "game/common/Cipher.h"
#include "tests/tools/mapgen/PageFixture.h"
#include "tools/mapgen/Encrypt.h"
#include "tools/mapgen/TmxWriter.h"

namespace vantorelle::mapgen::test {
namespace {

// Turns a generated map document into ciphertext by way of key, input and output files, then
// decrypts the result in memory and compares it with the text that went in. The fixture gives each
// of its tests a scratch folder and a write helper, so a test lays out its files before it calls
// the code under test. The last test stands outside the fixture: it opens what the asset build
// left on disk and is skipped when that is absent.
constexpr const char* kKey = "Ab3dEf6hIj9lMn2pQr5tUv";

class EncryptPage : public ::testing::Test {
protected:
    // ASSERT_TRUE returns from this helper alone, not from the test that called it, so after a
    // failed write the test is marked failed but still runs on.
    void write(const std::string& name, const std::string& bytes) {
        std::string error;
        ASSERT_TRUE(writeFileAtomically(folder_.file(name), bytes, error)) << error;
    }

    ScratchFolder folder_;
};

TEST_F(EncryptPage, DecryptingTheFileGivesTheDocumentBack) {
    const std::string document = writeTmx(generateOrFail(shippedParams()));
    write("key", std::string(kKey) + "\n");  // a key file edited by hand may end its line
    write("level.tmx", document);
    std::string error;
    ASSERT_TRUE(encryptFile(folder_.file("key"), folder_.file("level.tmx"),
                            folder_.file("level.bin"), error))
        << error;
    const auto bytes = readFile(folder_.file("level.bin"), error);
    ASSERT_TRUE(bytes) << error;
    EXPECT_EQ(bytes->size() % cipher::kBlockSize, 0u);
    // With the whole-block check above, this bounds the length: a document that already fills its
    // last block may not gain another one.
    EXPECT_LT(bytes->size(), document.size() + cipher::kBlockSize);
    // kKey has no line end here, so a match also shows that the newline in the key file stayed out
    // of the cipher key.
    EXPECT_EQ(cipher::decryptBytes(kKey, *bytes), document);
    EXPECT_FALSE(std::filesystem::exists(folder_.file("level.bin.tmp")));
}

TEST_F(EncryptPage, RefusesBadKeysAndTextsThatWouldNotComeBack) {
    std::string error;
    write("short", "too-short");
    EXPECT_FALSE(readKeyFile(folder_.file("short"), error));
    EXPECT_THAT(error, ::testing::HasSubstr("22-character"));
    // The reason may state the expected length but must not repeat what the key file holds.
    EXPECT_THAT(error, ::testing::Not(::testing::HasSubstr("too-short")));
    EXPECT_FALSE(readKeyFile(folder_.file("missing"), error));

    EXPECT_FALSE(encryptPage(kKey, "", error));
    // The explicit length of 12 (5 + 1 + 6) keeps the text whole; built from the bare literal, the
    // string would stop at the zero byte after 5 characters.
    EXPECT_FALSE(encryptPage(kKey, std::string("<map>\0</map>", 12), error));
    EXPECT_THAT(error, ::testing::HasSubstr("zero byte"));

    // The key is a good one this time, so the refusal comes from the missing input, and no output
    // may appear.
    write("key", kKey);
    EXPECT_FALSE(encryptFile(folder_.file("key"), folder_.file("missing.tmx"),
                             folder_.file("out.bin"), error));
    EXPECT_FALSE(std::filesystem::exists(folder_.file("out.bin")));
}

// The resource the asset build made, when it has made it: the configured key opens it to the
// document it generated.
TEST(BuiltPage, LevelBinOpensToTheGeneratedDocument) {
    const std::string build = vantorelle::test::buildDir();
    const std::string bin = vantorelle::test::resourceDir() + "/data/level.bin";
    const std::string tmx = build + "/generated/map/level.tmx";
    if (!std::filesystem::exists(bin) || !std::filesystem::exists(tmx)) {
        GTEST_SKIP() << "the map resources are not built";
    }
    std::string error;
    const auto key = readKeyFile(build + "/generated/cipher.key", error);
    ASSERT_TRUE(key) << error;
    const auto bytes = readFile(bin, error);
    const auto document = readFile(tmx, error);
    ASSERT_TRUE(bytes && document) << error;
    EXPECT_EQ(cipher::decryptBytes(*key, *bytes), *document);
}

}  // namespace
}  // namespace vantorelle::mapgen::test
