/*
 * Turns random moves and save headers into text, damages up to three characters, and reads the
 * result back. The parser may refuse a text, but whatever it accepts has to hold usable values. In
 * both tests random draws build a record, the formatter writes it, mutate edits the text and the
 * parser judges it. Each test starts its own generator from the same seed, so neither depends on
 * the other having run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "game/puzzle/SaveText.h"

namespace {

using namespace vantorelle::puzzle;

// A fixed-seed generator so every run reads the same texts.
class Lcg {
public:
    // The shift keeps the upper 31 bits, since the low bits of such a generator repeat after short
    // cycles and the small remainders taken below would show it. The result also fits an int
    // without turning negative.
    std::uint32_t next() {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>(state_ >> 33);
    }

private:
    std::uint64_t state_ = 2024;
};

std::string mutate(std::string text, Lcg& random) {
    // The explicit zero byte at the end can be drawn like any other character; subtracting one
    // from sizeof leaves out just the implicit terminator.
    static constexpr char kAlphabet[] = "0123456789||,,-.e x\0";
    for (int edit = random.next() % 4; edit > 0 && !text.empty(); --edit) {
        text[random.next() % text.size()] = kAlphabet[random.next() % (sizeof kAlphabet - 1)];
    }
    return text;
}

// Whatever a store hands back, a move that reads is one the board can take, and it writes back
// to a text that reads the same.
TEST(SaveTextFuzz, AcceptedMovesAlwaysFitTheBoard) {
    constexpr int kBlocks = 50;
    Lcg random;
    int accepted = 0;
    for (int round = 0; round < 20000; ++round) {
        std::vector<MoveRecord> move;
        for (int r = random.next() % 4; r > 0; --r) {
            // The draws reach 59 and 3, beyond the 50 blocks and the highest state 2, so some
            // moves are out of range even before they are mutated.
            move.push_back({static_cast<int>(random.next() % 60),
                            static_cast<int>(random.next() % 4),
                            static_cast<int>(random.next() % 3)});
        }
        const std::string text = mutate(formatMove(move), random);
        const auto read = parseMove(text, kBlocks);
        if (!read) {
            continue;
        }
        ++accepted;
        for (const MoveRecord& record : *read) {
            ASSERT_GE(record.index, 0) << text;
            ASSERT_LT(record.index, kBlocks) << text;
            ASSERT_TRUE(record.before >= 0 && record.before <= 2) << text;
            ASSERT_TRUE(record.after >= 0 && record.after <= 2) << text;
        }
        ASSERT_EQ(parseMove(formatMove(*read), kBlocks), read) << text;
    }
    // Without a floor the test would also pass if the parser refused every text.
    EXPECT_GT(accepted, 1000);
}

TEST(SaveTextFuzz, AcceptedHeadersAreFiniteAndForTheirLevel) {
    Lcg random;
    int accepted = 0;
    for (int round = 0; round < 20000; ++round) {
        const SaveHeader header{
            static_cast<int>(random.next() % 20), static_cast<float>(random.next() % 100000) / 8,
            static_cast<int>(random.next() % 5), static_cast<int>(random.next() % 5)};
        const std::string text = mutate(formatSaveHeader(header), random);
        const auto read = parseSaveHeader(text, header.levelIndex);
        if (!read) {
            continue;
        }
        ++accepted;
        ASSERT_EQ(read->levelIndex, header.levelIndex) << text;
        // Two edits can turn 125.500000 into 1e55500000, which is too large for a float, so a
        // number that looks well formed may still be infinite.
        ASSERT_TRUE(std::isfinite(read->elapsed)) << text;
    }
    EXPECT_GT(accepted, 1000);
}

}  // namespace
