/*
 * Pins the results of the cipher helpers: AES-256-CBC on whole blocks, the zero-filled string
 * forms built on it, and Base64. Known answers come first, so a change of format shows up even
 * where a round trip would still work; lengths, block edges and bad input follow. The block
 * functions change the caller's buffer in place and refuse by returning false, while the string
 * functions answer bad input with an empty string.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/common/Cipher.h"

namespace vantorelle::cipher {
namespace {

using namespace std::string_literals;

// At 22 characters this is shorter than the 32 bytes of an AES-256 key, so the tests also depend
// on how a short key is padded.
constexpr const char* kKey = "abcdefghijklmnopqrstuv";

std::string fromHex(const std::string& hex) {
    std::string bytes;
    // Testing at + 1 keeps substr on full pairs, so an odd last digit is dropped: "0a1" gives the
    // single byte 0x0a.
    for (std::size_t at = 0; at + 1 < hex.size(); at += 2) {
        bytes += static_cast<char>(std::stoi(hex.substr(at, 2), nullptr, 16));
    }
    return bytes;
}

TEST(CipherTest, MatchesTheAesKnownAnswer) {
    // FIPS-197 AES-256 example: with a zero IV the first CBC block is the plain block cipher.
    const std::string key =
        fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    std::string block = fromHex("00112233445566778899aabbccddeeff");
    // The key begins with a zero byte, so it has to travel with its length; read as a C string it
    // would be empty.
    ASSERT_TRUE(encryptBlocks(key, reinterpret_cast<unsigned char*>(block.data()), 16));
    EXPECT_EQ(block, fromHex("8ea2b7ca516745bfeafc49904b496089"));
    ASSERT_TRUE(decryptBlocks(key, reinterpret_cast<unsigned char*>(block.data()), 16));
    EXPECT_EQ(block, fromHex("00112233445566778899aabbccddeeff"));
}

TEST(CipherTest, EncryptsWithTheKeySettingPaddedByZeros) {
    // Reference values from an independent AES-256-CBC implementation, key bytes
    // "abcdefghijklmnopqrstuv" followed by ten zero bytes, zero IV, zero-filled plaintext.
    EXPECT_EQ(encrypt(kKey, "Vantorelle"), "Zv9ytuP9HuOVseHb0SXMcQ==");
    // These 27 characters are filled up to 32 bytes, two blocks, which Base64 turns into 44
    // characters.
    EXPECT_EQ(encrypt(kKey, "3|,3,,,3,,2,,1|1,,,1,1,,,,,"),
              "pX+ySVwf2B9Zz1sw0y/IOc+C/NKDvi9swWp8dSVMkg8=");
    EXPECT_EQ(decrypt(kKey, "pX+ySVwf2B9Zz1sw0y/IOc+C/NKDvi9swWp8dSVMkg8="),
              "3|,3,,,3,,2,,1|1,,,1,1,,,,,");
    // Both keys have 22 characters, so the difference comes from their bytes and not from their
    // length.
    EXPECT_NE(encrypt("another key of 22 char", "Vantorelle"), encrypt(kKey, "Vantorelle"));
}

TEST(CipherTest, WholeBlockTextGetsNoExtraBlock) {
    const std::string text = "sixteen chars!!!";
    const std::string sealed = encrypt(kKey, text);
    // Zero fill adds nothing to a full block, where PKCS#7 padding would add another one. The 16
    // bytes become six Base64 groups of four characters.
    EXPECT_EQ(sealed.size(), 24u);
    EXPECT_EQ(base64Decode(sealed).size(), 16u);
    EXPECT_EQ(decrypt(kKey, sealed), text);
}

TEST(CipherTest, OneCharacterIsOneBlockOfZeroFill) {
    std::string block = base64Decode(encrypt(kKey, "x"));
    ASSERT_EQ(block.size(), 16u);
    // decryptBlocks leaves the fill in the buffer, so the fifteen zero bytes that decrypt would
    // cut off can be compared.
    ASSERT_TRUE(decryptBlocks(kKey, reinterpret_cast<unsigned char*>(block.data()), 16));
    EXPECT_EQ(block, "x" + std::string(15, '\0'));
}

TEST(CipherTest, RoundTripsTextsOfEveryLength) {
    std::string text;
    for (int length = 1; length <= 70; ++length) {
        // The text grows by one letter per round and so crosses the block edges at 16, 32, 48 and
        // 64. The letters run from 'A' to 'Z', so no zero byte gets in to cut the result short.
        text += static_cast<char>('A' + length % 26);
        EXPECT_EQ(decrypt(kKey, encrypt(kKey, text)), text) << length;
        EXPECT_EQ(decryptBytes(kKey, encryptBytes(kKey, text)), text) << length;
    }
}

TEST(CipherTest, DecryptionStopsAtTheFirstZeroByte) {
    // The s suffix keeps the literal's full length. Without it the text would already end at
    // "before" and the test would show nothing.
    const std::string sealed = base64Encode(encryptBytes(kKey, "before\0after"s));
    EXPECT_EQ(decrypt(kKey, sealed), "before");
}

struct BadInput {
    // Becomes part of the test name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    std::string text;
};

class CipherBadInputTest : public ::testing::TestWithParam<BadInput> {};

// The caller sees the same empty string for damaged input as for empty input. BlockAndAHalf begins
// with a good block and still gives nothing: a text is refused as a whole.
TEST_P(CipherBadInputTest, DecryptsToEmpty) {
    EXPECT_EQ(decrypt(kKey, GetParam().text), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CipherBadInputTest,
    ::testing::Values(BadInput{"Empty", ""}, BadInput{"NotBase64", "not base64!"},
                      BadInput{"BadFill", "Zv9y=tuP"},
                      // Valid base64 of 10 bytes: not a whole block, so it is rejected.
                      BadInput{"PartialBlock", "AAECAwQFBgcICQ=="},
                      BadInput{"BlockAndAHalf", "Zv9ytuP9HuOVseHb0SXMcQAAAAAAAAAAAAA="}),
    [](const ::testing::TestParamInfo<BadInput>& param) { return std::string(param.param.name); });

TEST(CipherTest, RejectsPartialBlocksWithoutTouchingThem) {
    std::string data = "fifteen bytes..";
    const std::string before = data;
    // The work is done in place, so the length has to be checked before the first byte is written.
    EXPECT_FALSE(encryptBlocks(kKey, reinterpret_cast<unsigned char*>(data.data()), 15));
    EXPECT_FALSE(decryptBlocks(kKey, reinterpret_cast<unsigned char*>(data.data()), 15));
    EXPECT_EQ(data, before);
    EXPECT_EQ(decryptBytes(kKey, data), "");
}

TEST(CipherTest, EmptyInputsGiveEmptyResults) {
    EXPECT_EQ(encrypt(kKey, ""), "");
    // Empty text gives no block at all, not one block of fill.
    EXPECT_EQ(encryptBytes(kKey, ""), "");
    EXPECT_EQ(base64Encode(""), "");
    EXPECT_EQ(base64Decode(""), "");
}

TEST(CipherTest, Base64UsesTheStandardAlphabet) {
    // These bytes split into the 6-bit values 62, 63, 62, 63, the two that standard and URL-safe
    // Base64 write differently.
    EXPECT_EQ(base64Encode("\xfb\xff\xbf"s), "+/+/");
    EXPECT_EQ(base64Encode("ab"), "YWI=");
    EXPECT_EQ(base64Decode("YWI="), "ab");
    // Decoding keeps an inner zero byte; cutting there is the separate step cutAtZero.
    EXPECT_EQ(base64Decode("YQBi"), "a\0b"s);
    EXPECT_EQ(cutAtZero(base64Decode("YQBi")), "a");
}

}  // namespace
}  // namespace vantorelle::cipher
