/*
 * Compares MD5 with published digests and checks that feeding data in pieces, reusing an object
 * and hashing zero bytes do not distort the result.
 */
#include "game/progress/MD5.h"

#include <gtest/gtest.h>

#include <string>

using vantorelle::MD5;

namespace {

struct DigestCase {
    // A plain C string ends at its first zero byte, so inputs containing one need a std::string
    // with a given length.
    const char* input;
    const char* digest;
};

// The test suite of RFC 1321.
constexpr DigestCase kRfcSuite[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

}  // namespace

TEST(MD5Test, MatchesTheReferenceSuite) {
    for (const auto& [input, digest] : kRfcSuite) {
        EXPECT_EQ(MD5::hex(input), digest) << '"' << input << '"';
    }
}

TEST(MD5Test, PiecesGiveTheDigestOfTheWholeAndTheObjectStartsOver) {
    const std::string whole = kRfcSuite[6].input;
    MD5 md5;
    // The 80 characters go in as eleven pieces of 7 and a last one of 3, which substr shortens by
    // itself. The piece from 63 to 69 crosses the end of MD5's first 64-byte block, so buffering
    // across blocks is covered too.
    for (std::size_t at = 0; at < whole.size(); at += 7) {
        md5.update(std::string_view(whole).substr(at, 7));
    }
    EXPECT_EQ(md5.hexDigest(), kRfcSuite[6].digest);

    // Taking the digest resets the object; if anything of the 80 characters remained, "abc" would
    // not give its own digest.
    md5.update("abc");
    EXPECT_EQ(md5.hexDigest(), kRfcSuite[2].digest);
}

TEST(MD5Test, BytesAfterAZeroCount) {
    // The length 3 is needed, since building the string from the literal alone would stop at the
    // zero byte and hash just "a".
    EXPECT_NE(MD5::hex(std::string("a\0b", 3)), MD5::hex("a"));
}
