// The checks of pushed values.

#include <gtest/gtest.h>

#include "server/protocol/Values.h"
#include "server/storage/Store.h"

namespace vantorelle::server {
namespace {

// Each entry is a level and a time, closed by its own bar, so "3,95" without the last bar is
// refused. No value means refused, which is different from the empty list that the empty text
// gives. Level 1137 is the highest accepted here.
TEST(ValuesTest, PassListsParseOrAreRefusedWhole) {
    struct Case {
        const char* text;
        std::optional<std::vector<Pass>> passes;
    };
    const Case cases[] = {
        {"", std::vector<Pass>{}},
        {"3,95|4,0|", std::vector<Pass>{{3, 95}, {4, 0}}},
        {"4,7|3,9|", std::vector<Pass>{{3, 9}, {4, 7}}},  // ascending whatever the order sent
        {"2,50|2,40|2,60|", std::vector<Pass>{{2, 40}}},  // the best time of a repeated level
        {"1137,1|", std::vector<Pass>{{1137, 1}}},
        {"1138,1|", std::nullopt},
        {"3,95", std::nullopt},
        {"3|", std::nullopt},
        {",5|", std::nullopt},
        {"3,|", std::nullopt},
        {"-1,5|", std::nullopt},
        {"3,-5|", std::nullopt},
        {"3,5x|", std::nullopt},
        {"3, 5|", std::nullopt},
        {"3,5||", std::nullopt},
        {"3,1234567890123456789|", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parsePassList(c.text), c.passes) << c.text;
    }
}

// The flag allows a leading minus, never a plus. The last number has 19 digits and would still fit
// a signed 64-bit integer, so the limit is tighter than the type.
TEST(ValuesTest, DecimalNumbers) {
    EXPECT_TRUE(isDecimal("0", false));
    EXPECT_TRUE(isDecimal("1700000000", false));
    EXPECT_TRUE(isDecimal("-5", true));
    EXPECT_FALSE(isDecimal("-5", false));
    EXPECT_FALSE(isDecimal("", false));
    EXPECT_FALSE(isDecimal("-", true));
    EXPECT_FALSE(isDecimal("+5", true));
    EXPECT_FALSE(isDecimal("1.5", false));
    EXPECT_FALSE(isDecimal("1234567890123456789", false));
}

// Levels count from 0 and the result holds their times by index. With levels 0, 1 and 3 the gap at
// 2 ends the list, so the 7 is dropped; without level 0 nothing counts.
TEST(ValuesTest, OnlyTheContiguousPrefixCounts) {
    EXPECT_EQ(contiguousPrefix({}), std::vector<std::int64_t>{});
    EXPECT_EQ(contiguousPrefix({{0, 9}, {1, 8}, {3, 7}}), (std::vector<std::int64_t>{9, 8}));
    EXPECT_EQ(contiguousPrefix({{1, 8}}), std::vector<std::int64_t>{});
}

}  // namespace
}  // namespace vantorelle::server
