/*
 * Tables of input and expected text pin how CommonUtils shortens large numbers and writes seconds
 * as clock text, along with the one font name it gives.
 */
#include <gtest/gtest.h>

#include "game/common/CommonUtils.h"

using vantorelle::CommonUtils;

// Up to 999999 the number is written out. Beyond that it is cut, not rounded, so 1999999 gives 1m,
// and from 10^15 on three dots take its place.
TEST(CommonUtilsFormat, NumbersShortenByThousands) {
    const struct {
        unsigned long long n;
        const char* text;
    } cases[] = {
        {0, "0"},
        {999999, "999999"},
        {1000000, "1m"},
        {1999999, "1m"},
        {2500000000ULL, "2b"},
        {999999999999ULL, "999b"},
        {1000000000000ULL, "1t"},
        {999999999999999ULL, "999t"},
        {1000000000000000ULL, "..."},
        {~0ULL, "..."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CommonUtils::formatNumber(c.n), c.text) << c.n;
    }
}

// Two digits are a minimum, so 360000 seconds show 100 hours. 3725 is 1 h, 2 min and 5 s; noHours
// drops the hour without adding it to the minutes, which leaves 02:05.
TEST(CommonUtilsFormat, TimesAsClockText) {
    const struct {
        long seconds;
        bool noHours;
        const char* text;
    } cases[] = {
        {0, false, "00:00:00"},       {59, false, "00:00:59"},   {599, false, "00:09:59"},
        {600, false, "00:10:00"},     {3725, false, "01:02:05"}, {36000, false, "10:00:00"},
        {360000, false, "100:00:00"}, {3725, true, "02:05"},     {600, true, "10:00"},
        {-5, false, "00:00:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CommonUtils::formatTime(c.seconds, c.noHours), c.text) << c.seconds;
    }
}

TEST(CommonUtilsFormat, OneSystemFontWhateverTheArgument) {
    EXPECT_EQ(CommonUtils::getSystemFont(true), "HelveticaNeue-Light");
    EXPECT_EQ(CommonUtils::getSystemFont(false), "HelveticaNeue-Light");
}
