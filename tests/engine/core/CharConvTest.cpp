/*
 * Checks the engine's number reading and writing against std::from_chars and std::to_chars, which
 * serve as the reference. Reading runs a fixed table of texts through every listed format; writing
 * runs generated sample values through the same formats and several precisions. Both directions
 * are checked for double and float, since their ranges and rounding differ. Two further tests need
 * no reference: one writes a value and reads it back, the other gives the writer too little room.
 */
#include "engine/core/CharConv.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using engine::charconv::fromChars;
using engine::charconv::toChars;

// The format changes how much of a text counts as the number. For "1E5", general and scientific
// read 100000, fixed reads 1 and stops at the E, and hex reads 485 because E is a digit there.
const std::chars_format kFormats[] = {std::chars_format::general, std::chars_format::fixed,
                                      std::chars_format::scientific, std::chars_format::hex};

// Texts the readers must agree on: plain numbers, every kind of malformed pattern, the edges
// of the range (overflow, underflow, the subnormals above zero), the special values.
const char* const kTexts[] = {"0",
                              "-0",
                              "1",
                              "-1",
                              "0.1",
                              ".5",
                              "5.",
                              ".",
                              "-.",
                              "-",
                              "",
                              "+1",
                              " 1",
                              "1e",
                              "1e+",
                              "1e-2",
                              "1E5",
                              "1.5e+308",
                              "1e309",
                              "-1e309",
                              "1e-320",
                              "4.9e-324",
                              "2.4e-324",
                              "1e-400",
                              "-1e-400",
                              "2.2250738585072014e-308",
                              "2.2250738585072011e-308",
                              "3.4028235e38",
                              "3.5e38",
                              "1e-45",
                              "1.4e-45",
                              "7e-46",
                              "1e-50",
                              "1.17549435e-38",
                              "inf",
                              "-INF",
                              "Infinity",
                              "infinit",
                              "nan",
                              "-nan",
                              "NaN(abc_1)",
                              "nan(",
                              "nan(x y)",
                              "in",
                              "na",
                              "0x1p3",
                              "1p3",
                              "a.8p-2",
                              "1.8P+1",
                              "123456789012345678901234567890",
                              "0.000000000000000000000000001",
                              "9007199254740993",
                              "1.00000000000000011102230246251565404236316680908203125",
                              "12abc",
                              "1e5x",
                              "1.2.3",
                              "00012",
                              "1_000"};

template <typename T>
void expectSameRead(const std::string& text, std::chars_format fmt) {
    // A failed read must leave its target untouched, so both targets start from a value that no
    // text in the table yields; a reader that writes despite an error then shows up in the bit
    // comparison. The value is exact in float as well as double.
    const T sentinel = T(-12345.5);
    T ours = sentinel, theirs = sentinel;
    const char* first = text.data();
    const char* last = first + text.size();
    const auto a = fromChars(first, last, ours, fmt);
    const auto b = std::from_chars(first, last, theirs, fmt);
    SCOPED_TRACE("\"" + text + "\" format " + std::to_string(int(fmt)));
    EXPECT_EQ(a.ec, b.ec);
    // Offsets show how much was consumed: "12abc" stops after 2 characters in general format, but
    // all 5 are hex digits.
    EXPECT_EQ(a.ptr - first, b.ptr - first);
    // NaNs are compared by class only, as their payload bits may differ between implementations.
    if (std::isnan(theirs)) {
        EXPECT_TRUE(std::isnan(ours));
        // A NaN's sign is left open by the standard (one library drops it for hex).
        if (fmt != std::chars_format::hex) {
            EXPECT_EQ(std::signbit(ours), std::signbit(theirs));
        }
    } else {
        using Bits = std::conditional_t<sizeof(T) == 8, std::uint64_t, std::uint32_t>;
        // Comparing bits rather than values tells -0 from 0, which == treats as equal.
        EXPECT_EQ(std::bit_cast<Bits>(ours), std::bit_cast<Bits>(theirs));
    }
}

// Some texts separate the two types: "3.5e38" is an ordinary double but overflows float.
TEST(CharConvTest, ReadsAsTheStandardDoes) {
    for (const char* text : kTexts) {
        for (std::chars_format fmt : kFormats) {
            expectSameRead<double>(text, fmt);
            expectSameRead<float>(text, fmt);
        }
    }
}

template <typename T>
std::vector<T> sampleValues() {
    std::vector<T> values = {T(0),
                             -T(0),
                             T(1),
                             T(0.1),
                             T(-0.3),
                             T(100),
                             T(1e20),
                             T(123456789),
                             T(1e-5),
                             T(1e-4),
                             T(0.001),
                             T(1234.5678),
                             T(1) / T(3),
                             std::numeric_limits<T>::max(),
                             std::numeric_limits<T>::lowest(),
                             std::numeric_limits<T>::min(),
                             std::numeric_limits<T>::denorm_min(),
                             std::numeric_limits<T>::epsilon(),
                             std::numeric_limits<T>::infinity(),
                             -std::numeric_limits<T>::infinity(),
                             std::numeric_limits<T>::quiet_NaN()};
    // Powers of two, where the readable range below a value is half the one above.
    for (int e = -60; e <= 60; e += 7) {
        // ldexp gives these powers exactly in both types, from 2^-60 up to 2^59.
        values.push_back(std::ldexp(T(1), e));
    }
    using Bits = std::conditional_t<sizeof(T) == 8, std::uint64_t, std::uint32_t>;
    std::mt19937_64 random(20270105);  // fixed seed: the same values every run
    for (int i = 0; i < 4000; ++i) {
        // Random bit patterns, unlike random numbers from a range, spread over all exponents, so
        // huge and tiny values turn up too. For float, the cast keeps the low 32 bits.
        const T value = std::bit_cast<T>(Bits(random()));
        if (!std::isnan(value)) {
            values.push_back(value);
        }
    }
    return values;
}

template <typename T>
void expectSameTexts() {
    // Fixed format sets the size: the lowest double with 17 decimals takes 328 characters (sign,
    // 309 digits, point, 17 decimals).
    char ours[400], theirs[400];
    // The writers add no terminator, so each text ends at its returned pointer. A failed ASSERT_EQ
    // leaves only this lambda, and the loops carry on with the next case.
    auto same = [&](auto a, auto b, const char* what, T value) {
        ASSERT_EQ(a.ec, b.ec) << what << " " << value;
        EXPECT_EQ(std::string(ours, a.ptr), std::string(theirs, b.ptr)) << what;
    };
    for (T value : sampleValues<T>()) {
        // Without a format the shorter notation wins, and fixed wins a tie: 0.0001 becomes
        // "1e-04", while 0.001 stays "0.001".
        same(toChars(ours, ours + sizeof ours, value),
             std::to_chars(theirs, theirs + sizeof theirs, value), "shortest", value);
        for (std::chars_format fmt : kFormats) {
            same(toChars(ours, ours + sizeof ours, value, fmt),
                 std::to_chars(theirs, theirs + sizeof theirs, value, fmt), "shortest in format",
                 value);
            for (int precision : {0, 1, 6, 17}) {
                same(toChars(ours, ours + sizeof ours, value, fmt, precision),
                     std::to_chars(theirs, theirs + sizeof theirs, value, fmt, precision),
                     "precision", value);
            }
        }
    }
}

TEST(CharConvTest, WritesAsTheStandardDoes) {
    expectSameTexts<double>();
    expectSameTexts<float>();
}

TEST(CharConvTest, ShortestTextReadsBack) {
    char buffer[64];
    for (double value : sampleValues<double>()) {
        // Infinities and NaN are skipped; a NaN would never equal itself.
        if (!std::isfinite(value)) {
            continue;
        }
        const auto written = toChars(buffer, buffer + sizeof buffer, value);
        double read = 0;
        fromChars(buffer, written.ptr, read);
        EXPECT_EQ(read, value);
    }
}

TEST(CharConvTest, TooSmallABufferIsReportedAndNothingIsWritten) {
    char buffer[4] = {'x', 'x', 'x', 'x'};
    // "1234.5" needs 6 characters and gets 3. The fourth byte lies past the given end and guards
    // against overrun. The untouched buffer is stricter than std::to_chars, which leaves the
    // range's contents unspecified on failure.
    const auto result = toChars(buffer, buffer + 3, 1234.5);
    EXPECT_EQ(result.ec, std::errc::value_too_large);
    EXPECT_EQ(result.ptr, buffer + 3);
    EXPECT_EQ(std::string(buffer, 4), "xxxx");
}

}  // namespace
