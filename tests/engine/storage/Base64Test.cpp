/*
 * Checks Base64 in both directions and the strictness of decode, which returns an optional:
 * nullopt for text it refuses, an empty string for empty text.
 */
#include "engine/storage/Base64.h"

#include <gtest/gtest.h>

using engine::Base64;

TEST(Base64, EncodesAndDecodesTheStandardVectors) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    // In the last row the bytes 00 ff fe split into the 6-bit values 0, 15, 63 and 62, written A,
    // P, / and +, so the row reaches both symbols of the alphabet.
    const Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\0\xff\xfe", 3), "AP/+"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Base64::encode(c.bytes), c.text);
        EXPECT_EQ(Base64::decode(c.text), c.bytes);
    }
}

TEST(Base64, RoundTripsEveryByteValue) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) {
        bytes += static_cast<char>(i);
    }
    // 37 is one more than a multiple of 3, so successive lengths need zero, two and one fill
    // characters in turn.
    for (size_t length = 0; length <= bytes.size(); length += 37) {
        const std::string part = bytes.substr(0, length);
        EXPECT_EQ(Base64::decode(Base64::encode(part)), part) << length;
    }
}

TEST(Base64, RejectsTextThatIsNotCanonical) {
    const std::string cases[] = {
        "Zg",        // padding missing
        "Zm9",       // padding missing
        "Zg=",       // short padding
        "Z===",      // three fill characters
        "====",      // fill only
        "Zg==Zg==",  // fill in the middle
        "Zm9v\n",    // line break
        "Zm9v\r\nYmFy",
        "Zm 9v",  // space
        "Zm9@",   // outside the alphabet
        "Zm-_",   // the URL-safe alphabet is another encoding
        std::string("Zm9v\0\0\0\0", 8),
    };
    for (const auto& text : cases) {
        EXPECT_EQ(Base64::decode(text), std::nullopt) << text;
    }
}
