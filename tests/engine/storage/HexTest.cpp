/*
 * Checks hexOf and fnv1a64Hex by comparing their text with fixed strings.
 */
#include "engine/storage/Hex.h"

#include <gtest/gtest.h>

#include <string>

TEST(Hex, WritesEachByteAsTwoLowercaseDigits) {
    EXPECT_EQ(engine::hexOf(""), "");
    // The explicit length 4 is needed because the first byte is NUL; without it the string would
    // be built empty.
    EXPECT_EQ(engine::hexOf(std::string("\x00\x0f\xa0\xff", 4)), "000fa0ff");
}

// Seals already on disk hold this text: the published FNV-1a vectors, zero-padded.
TEST(Hex, Fnv1a64MatchesTheKnownVectorsInSixteenDigits) {
    struct Case {
        std::string bytes;
        std::string hex;
    };
    for (const Case& c : {Case{"", "cbf29ce484222325"}, Case{"a", "af63dc4c8601ec8c"},
                          Case{"foobar", "85944171f73967e8"}}) {
        EXPECT_EQ(engine::fnv1a64Hex(c.bytes), c.hex) << c.bytes;
    }
}
