/*
 * Pins down the rules behind the board and its saved game with plain values, without opening a
 * scene. The fill tests check which state an area tap gives and which blocks it touches. The save
 * tests turn headers and moves into text and back, then replay such moves into a board. The
 * parsers answer with an empty optional on bad text, so a refusal is told apart from a valid zero
 * header or an empty move.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <string>
#include <vector>

#include "game/play/DigitSet.h"
#include "game/puzzle/AreaFill.h"
#include "game/puzzle/PresolvedBlocks.h"
#include "game/puzzle/SaveText.h"

namespace {

using namespace vantorelle::puzzle;

// With r = clue - blacks, the area turns black when r > blanks / 2 in integer division, or when r
// is negative. For 9 blanks the limit is 4, so a clue of 5 gives black and a clue of 4 gives
// white.
TEST(AreaFillState, BlackWhileTheClueNeedsMoreThanHalfTheBlanks) {
    struct Case {
        int clue, blacks, blanks;
        BlockState expected;
    };
    const Case kCases[] = {
        {3, 1, 4, kWhite},  // r = 2 = 4 / 2
        {4, 1, 4, kBlack},  // r = 3 > 2
        {1, 2, 3, kBlack},  // exceeded: r < 0
        {2, 2, 5, kWhite},  // satisfied: r = 0
        {0, 0, 0, kWhite},  // nothing left to fill
        {5, 0, 9, kBlack},  // r = 5 > 4
        {4, 0, 9, kWhite},  // r = 4 = 9 / 2
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.clue << " " << c.blacks << " " << c.blanks);
        EXPECT_EQ(areaFillState(c.clue, c.blacks, c.blanks), c.expected);
    }
}

TEST(AreaFill, CollectsTheBlanksInNeighbourhoodOrder) {
    const std::vector<int> states = {1, 0, 2, 0, 0, 1, 0, 0, 0};
    const std::vector<int> square = {4, 0, 1, 2, 5, 8, 7, 6, 3};
    // Blocks 0 and 5 are black and block 2 is white, so 6 of the 9 stay blank and r = 6 - 2 = 4.
    // The blanks keep the order of the square, not of their indices.
    const AreaFill fill = areaFill(states, square, 6);
    EXPECT_EQ(fill.blanks, (std::vector<int>{4, 1, 8, 7, 6, 3}));
    EXPECT_EQ(fill.state, kBlack);  // r = 4 > 6 / 2
}

TEST(SaveHeader, WritesSixDecimalsAndReadsItBack) {
    const SaveHeader header{12, 125.5f, 1, 0};
    EXPECT_EQ(formatSaveHeader(header), "12|125.500000|1|0");
    // The second argument is the level the header must belong to; it has to equal the first field.
    EXPECT_EQ(parseSaveHeader("12|125.500000|1|0", 12), header);
    EXPECT_EQ(parseSaveHeader("3|0.000000|0|0", 3), (SaveHeader{3, 0, 0, 0}));
}

// A decimal comma in the C++ global locale, and in the C locale when the system has one.
struct CommaPunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

TEST(SaveHeader, UsesAPointWhateverTheLocale) {
    // The locale owns the facet made with new and deletes it with its last reference, so nothing
    // here frees it.
    const std::locale previousGlobal =
        std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // The name is copied because a later setlocale call may overwrite the text its pointer refers
    // to.
    const std::string saved = previous ? previous : "C";
    // setlocale returns null and changes nothing when a locale is not installed, so the second
    // name is tried only if the first fails.
    std::setlocale(LC_ALL, "de_DE.UTF-8") || std::setlocale(LC_ALL, "fr_FR.UTF-8");
    const std::string text = formatSaveHeader({4, 7.25f, 0, 2});
    const auto read = parseSaveHeader("4|7.250000|0|2", 4);
    // Both locales go back before the first expectation, so a failing one cannot leave the comma
    // locale to later tests.
    std::setlocale(LC_ALL, saved.c_str());
    std::locale::global(previousGlobal);
    EXPECT_EQ(text, "4|7.250000|0|2");
    EXPECT_EQ(read, (SaveHeader{4, 7.25f, 0, 2}));
}

// Reading is strict: exactly four fields, no stray spaces, a finite time that is not negative,
// counters that fit an int and are not negative, and level 5 in front.
TEST(SaveHeader, RefusesUnreadableOrForeignHeaders) {
    const char* kBad[] = {
        "",
        "5|1.0|0",
        "5|1.0|0|",
        "6|1.0|0|0",
        "5|x|0|0",
        "5|1.0|a|0",
        "5|1.0|0|0|extra",
        "5 |1.0|0|0",
        "5|inf|0|0",
        "5|nan|0|0",
        "|1.0|0|0",
        "5|1,5|0|0",
        "5|1.0|99999999999|0",
        "5|1.0|-1|0",
        "5|1.0|0|-2147483648",
        "5|-0.5|0|0",
    };
    for (const char* text : kBad) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parseSaveHeader(text, 5).has_value());
    }
}

TEST(MoveText, RoundTripsEveryRecordClosedByABar) {
    const std::vector<MoveRecord> area = {{3, 0, 2}, {4, 0, 2}};
    // A record is block, old state, new state, so "3,0,2|" takes block 3 from blank to white.
    EXPECT_EQ(formatMove(area), "3,0,2|4,0,2|");
    EXPECT_EQ(parseMove("3,0,2|4,0,2|", 10), area);
    // The last bar may be missing; the empty text is the empty move.
    EXPECT_EQ(parseMove("3,0,2|4,0,2", 10), area);
    EXPECT_EQ(formatMove(std::vector<MoveRecord>{}), "");
    EXPECT_EQ(parseMove("", 10), std::vector<MoveRecord>{});
}

TEST(MoveText, RefusesRecordsThatNameNoBlockOrState) {
    const char* kBad[] = {
        "10,0,1|",  // the board has blocks 0 to 9
        "-1,0,1|",       "3,0,3|", "3,-1,1|", "3,0|", "3,0,1,1|", "a,0,1|",
        "3,0,1||4,0,1|",  // an empty record inside a move
        "3, 0,1|",
    };
    for (const char* text : kBad) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parseMove(text, 10).has_value());
    }
    // The top block index with a move back to blank is valid: 9 is the last of 10 blocks and 0 is
    // a state like the others.
    EXPECT_TRUE(parseMove("9,2,0|", 10).has_value());
}

TEST(MoveText, BoardAfterMovesAppliesEachMoveInOrder) {
    // A later record of the same block wins; an area move sets several blocks at once.
    const std::vector<std::string> moves = {"3,0,1|", "3,1,2|4,0,2|", "", "9,0,1|"};
    // Block 3 becomes 1 and then 2, block 4 becomes 2 and block 9 becomes 1; the empty move
    // changes nothing.
    EXPECT_EQ(boardAfterMoves(moves, 10), (std::vector<int>{0, 0, 0, 2, 2, 0, 0, 0, 0, 1}));
    EXPECT_EQ(boardAfterMoves({}, 4), (std::vector<int>{0, 0, 0, 0}));
    const std::vector<std::string> bad = {"3,0,1|", "10,0,1|"};
    // One bad move refuses the whole board, even though the move before it is good.
    EXPECT_FALSE(boardAfterMoves(bad, 10).has_value());
}

TEST(PresolvedBlocks, FollowTheRuleOfEachFirstLevel) {
    EXPECT_EQ(presolvedBlocks(0, 25), (std::vector<int>{1, 2, 3, 4, 8, 9, 14, 17, 18, 22, 24}));
    const std::vector<int> level2 = presolvedBlocks(1, 64);
    // The result holds the blocks that are not listed: 9 of the 64 are listed, 7 among them, which
    // leaves 55.
    EXPECT_EQ(level2.size(), 64u - 9u);
    EXPECT_EQ(std::count(level2.begin(), level2.end(), 7), 0);
    // Level index 4 lists 189, which names no block of its 150: 54 listed, 53 on the board.
    EXPECT_EQ(presolvedBlocks(4, 150).size(), 150u - 53u);
    // A level without a list gives no presolved blocks at all, not a fully solved board.
    EXPECT_TRUE(presolvedBlocks(6, 100).empty());
    EXPECT_TRUE(presolvedBlocks(-1, 100).empty());
}

TEST(DigitSet, ThresholdsBelongToTheSmallerSet) {
    using vantorelle::play::digitSetForZoom;
    // One third still takes set 3 and two thirds still takes set 2; a zoom just above each limit
    // moves on to the next larger set.
    EXPECT_EQ(digitSetForZoom(1.0f / 3).tag, 3);
    EXPECT_EQ(digitSetForZoom(0.3334f).tag, 2);
    EXPECT_EQ(digitSetForZoom(2.0f / 3).tag, 2);
    EXPECT_EQ(digitSetForZoom(0.6667f).tag, 1);
    EXPECT_EQ(digitSetForZoom(1).tag, 1);
    // Every set covers 45 x 60 board units.
    for (float zoom : {0.2f, 0.5f, 0.9f}) {
        const auto& set = digitSetForZoom(zoom);
        EXPECT_FLOAT_EQ(set.itemWidth * set.labelScale, 45);
        EXPECT_FLOAT_EQ(set.itemHeight * set.labelScale, 60);
    }
}

}  // namespace
