/*
 * Feeds the level parser 20000 generated texts and checks the structure of each level it accepts.
 * A third of the texts start from formatLevel and get a few edits, so that enough of them are
 * accepted; the others are random characters, which mainly try the refusals. Each text is parsed
 * once per SolutionList value, and a refused one is simply passed over.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "game/puzzle/Level.h"
#include "game/puzzle/LevelText.h"

namespace vantorelle::puzzle {
namespace {

// A fixed-seed generator so every run parses the same texts.
class Lcg {
public:
    // Dropping the low 33 bits leaves 31 better mixed ones, which matters because callers take
    // remainders by small numbers such as 3 or 5.
    std::uint32_t next() {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>(state_ >> 33);
    }

private:
    std::uint64_t state_ = 12345;
};

// Texts built from the format's own characters, mutations of valid levels among them. Every
// parse must return, and a model it builds must be self-consistent.
TEST(LevelFuzzTest, AnyTextParsesSafely) {
    // The zero byte written at the end is part of the alphabet, and only the implicit terminator
    // after it is left out by the subtraction below.
    static constexpr char kAlphabet[] = "0123456789||,,,,-x \n\0";
    Lcg random;
    int valid = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        if (round % 3 == 0) {
            // The clues are 0 to 11 copies of one number from 1 to 9, and the width lies between 1
            // and 5, so clue counts that do not fill whole rows occur as well.
            text = formatLevel(1 + random.next() % 5,
                               std::vector<int>(random.next() % 12, 1 + random.next() % 9), {});
            // Drawn separately from the number of clues, so the two agree in about one text of
            // twelve.
            const std::size_t blocks = random.next() % 12;
            text += "|" + std::string(blocks, ',');
            for (int edit = random.next() % 3; edit > 0 && !text.empty(); --edit) {
                text[random.next() % text.size()] =
                    kAlphabet[random.next() % (sizeof kAlphabet - 1)];
            }
        } else {
            const std::size_t length = random.next() % 40;
            for (std::size_t at = 0; at < length; ++at) {
                text += kAlphabet[random.next() % (sizeof kAlphabet - 1)];
            }
        }
        for (const SolutionList list : {SolutionList::kRequired, SolutionList::kOptional}) {
            const std::optional<Level> level = parseLevel(text, list);
            if (!level) {
                continue;
            }
            ++valid;
            ASSERT_GE(level->width, 1) << text;
            // The per-block lists have to be equally long, because one block index is used for all
            // of them.
            ASSERT_EQ(level->clues.size(), static_cast<std::size_t>(level->blockCount()));
            ASSERT_TRUE(level->solution.empty() || level->hasSolution());
            ASSERT_EQ(level->neighbours.size(), level->clues.size());
            for (const std::vector<int>& square : level->neighbours) {
                for (const int block : square) {
                    // Neighbours are block indices, so a value outside 0 to blockCount() - 1 would
                    // reach past the end of the clues.
                    ASSERT_GE(block, 0);
                    ASSERT_LT(block, level->blockCount());
                }
            }
        }
    }
    // Counts accepted parses out of 40000, so one text can add two. The floor shows that the
    // checks above really ran.
    EXPECT_GT(valid, 1000);
}

}  // namespace
}  // namespace vantorelle::puzzle
