// Localized templates are data: every conversion takes the next argument's text, never printf.

#include <string>

#include <gtest/gtest.h>

#include "game/common/LocalizedText.h"

namespace vantorelle {
namespace {

TEST(LocalizedText, FillsConversionsInOrderAndNeverReadsPastTheArguments) {
    struct Case {
        const char* format;
        const char* expected;
    };
    const Case kCases[] = {
        {"Levels %d - %d", "Levels 1 - 150"},
        {"\xE7\xAC\xAC%d - %d\xE5\x85\xB3",
         "\xE7\xAC\xAC"
         "1 - 150\xE5\x85\xB3"},
        {"%s and %05ld", "1 and 150"},
        {"100%% of %d", "100% of 1"},
        {"%d %d %d %n %s", "1 150   "},  // conversions past the arguments are dropped
        {"trailing %", "trailing "},
        {"", ""},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(formatLocalized(c.format, {"1", "150"}), c.expected) << c.format;
    }
    // Fewer arguments than conversions, and none at all.
    EXPECT_EQ(formatLocalized("%s, level %d?", {"App", "3"}), "App, level 3?");
    EXPECT_EQ(formatLocalized("%s %s %n %d", {"a"}), "a   ");
    EXPECT_EQ(formatLocalized("end %", {}), "end ");
}

}  // namespace
}  // namespace vantorelle
