/*
 * Pins the text form of a puzzle level: a width, a clue list and a solution list, parted by bars.
 * A table of cases feeds parseLevel and compares the model it builds, or expects no model at all.
 * Separate tests then take the pieces below it, splitList for the commas and leadingInt for the
 * numbers. The last one sends a model through formatLevel and back, so writer and reader must
 * agree on how blank entries are kept.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/puzzle/Level.h"
#include "game/puzzle/LevelText.h"

namespace vantorelle::puzzle {
namespace {

constexpr int N = kNoClue;

// Rejected cases give just the first three fields, and the defaults fill the rest. The name
// becomes part of the test's name, so it must be unique and hold no spaces or punctuation.
struct ParseCase {
    const char* name;
    std::string text;
    bool valid;
    int width = 0;
    int height = 0;
    std::vector<int> clues = {};
    std::vector<bool> solution = {};
};

class LevelParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(LevelParseTest, BuildsTheModelOrNothing) {
    const ParseCase& test = GetParam();
    const std::optional<Level> level = parseLevel(test.text);
    // Fatal on purpose: the lines below dereference the optional, so a valid case that fails to
    // parse must stop here.
    ASSERT_EQ(level.has_value(), test.valid);
    if (!test.valid) {
        return;
    }
    EXPECT_EQ(level->width, test.width);
    EXPECT_EQ(level->height, test.height);
    EXPECT_EQ(level->clues, test.clues);
    EXPECT_EQ(level->solution, test.solution);
    EXPECT_EQ(level->neighbours.size(), test.clues.size());
}

// The two lists must split into equally many tokens, and the width must divide that number. In
// SolutionOneShort "1,,,1" gives four clues but "1,,," three solution entries, so nothing is
// built; in WidthNotDividing five blocks do not fill rows of two. A clue of 0 stays a clue, while
// -3 reads as none.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelParseTest,
    ::testing::Values(
        ParseCase{"WorkedExample",
                  "3|,3,,,3,,2,,1|1,,,1,1,,,,,",
                  true,
                  3,
                  3,
                  {N, 3, N, N, 3, N, 2, N, 1},
                  {true, false, false, true, true, false, false, false, false}},
        ParseCase{"OneBlockNoClueWhite", "1|,|,", true, 1, 1, {N}, {false}},
        ParseCase{"MissingSolutionToken", "1|,|", false},
        ParseCase{"SolutionOneShort", "2|1,,,1|1,,,", false},
        ParseCase{"AfterThirdBarIgnored",
                  "2|1,,,1|1,,,,|xyz",
                  true,
                  2,
                  2,
                  {1, N, N, 1},
                  {true, false, false, false}},
        ParseCase{"WidthNotDividing", "2|1,1,1,1,1|1,1,1,1,1", false},
        ParseCase{"ZeroClueAndNegative", "2|0,-3|1,,", true, 2, 1, {0, N}, {true, false}},
        ParseCase{"AnyTextIsBlack", "2|,,|x,,", true, 2, 1, {N, N}, {true, false}},
        ParseCase{"LeadingDigitsRead", "2x|12x,3|,,", true, 2, 1, {12, 3}, {false, false}},
        ParseCase{"ClueWithoutDigits", "1|x|,", false},
        ParseCase{"WidthWithoutDigits", "x|1|,", false}, ParseCase{"WidthZero", "0|1|,", false},
        ParseCase{"WidthNegative", "-1|1|,", false},
        ParseCase{"WidthTooLarge", "99999999999|1|,", false}, ParseCase{"Empty", "", false},
        ParseCase{"MissingWidth", "|1|,", false}, ParseCase{"OnlyBars", "||", false},
        // A width alone is a level without blocks; the play scene shows no board for it.
        ParseCase{"NoBlocks", "4", true, 4, 0, {}, {}}),
    [](const ::testing::TestParamInfo<ParseCase>& param) { return std::string(param.param.name); });

TEST(LevelParseTest, SolutionMayBeLeftOutWhenOptional) {
    const std::optional<Level> level = parseLevel("2|1,,", SolutionList::kOptional);
    ASSERT_TRUE(level.has_value());
    EXPECT_FALSE(level->hasSolution());
    EXPECT_EQ(level->clues, (std::vector<int>{1, N}));
    EXPECT_FALSE(parseLevel("2|1,,").has_value());
    // A solution list that is given must still match.
    EXPECT_FALSE(parseLevel("2|1,,|1,", SolutionList::kOptional).has_value());
}

// A comma closes a token, and text after the last comma counts as one more just when it is not
// empty. So "1,,,," is four tokens and "1,,,1" would be four as well.
TEST(LevelTextTest, ListTokensFollowTheCommaRule) {
    EXPECT_EQ(splitList("1,,,,").size(), 4u);
    EXPECT_EQ(splitList("1,,,").size(), 3u);
    EXPECT_EQ(splitList("").size(), 0u);
    EXPECT_EQ(splitList("7").size(), 1u);
}

TEST(LevelTextTest, LeadingIntegers) {
    EXPECT_EQ(leadingInt("12x"), 12);
    EXPECT_EQ(leadingInt("-3"), -3);
    EXPECT_EQ(leadingInt("2147483647"), 2147483647);
    // Written as a subtraction because 2147483648 does not fit a 32-bit int, so negating that
    // literal would give a wider type.
    EXPECT_EQ(leadingInt("-2147483648"), -2147483647 - 1);
    EXPECT_EQ(leadingInt("2147483648"), std::nullopt);
    EXPECT_EQ(leadingInt("x1"), std::nullopt);
    EXPECT_EQ(leadingInt("-"), std::nullopt);
    EXPECT_EQ(leadingInt(""), std::nullopt);
}

TEST(LevelTextTest, FormattedTextReadsBackToTheSameModel) {
    const std::vector<int> clues = {N, 3, N, N, 3, N, 2, N, 1};
    const std::vector<bool> solution = {true, false, false, true, true, false, false, false, false};
    const std::string text = formatLevel(3, clues, solution);
    EXPECT_EQ(text, "3|,3,,,3,,2,,1,|1,,,1,1,,,,,");
    const std::optional<Level> level = parseLevel(text);
    ASSERT_TRUE(level.has_value());
    EXPECT_EQ(level->clues, clues);
    EXPECT_EQ(level->solution, solution);
    // Trailing blocks without clue or black survive through their closing commas.
    const std::optional<Level> blank = parseLevel(formatLevel(2, {N, N}, {false, false}));
    ASSERT_TRUE(blank.has_value());
    EXPECT_EQ(blank->blockCount(), 2);
    // An empty solution drops the third part and its bar, the form that parseLevel takes with
    // SolutionList::kOptional.
    EXPECT_EQ(formatLevel(2, {1, N}, {}), "2|1,,");
}

}  // namespace
}  // namespace vantorelle::puzzle
