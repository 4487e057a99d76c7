/*
 * Checks the level generator by handing its levels to the solver and comparing picture, grade and
 * step counts, and by pinning exact output as hashes. Much of the input comes from blobPictures,
 * which draws a whole set from one random stream, so the order of its draws is part of what the
 * hashes fix. Options in braces are the seed, then the highest grade allowed. The last tests cover
 * the text form of pictures and the clue counts that the other checks rely on.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/puzzle/LevelText.h"
#include "tools/levelgen/Generator.h"
#include "tools/levelgen/Picture.h"
#include "tools/levelgen/Random.h"
#include "tools/levelgen/Solver.h"

namespace vantorelle::levelgen {
namespace {

// Parses a line the test expects to be valid. ASSERT_TRUE cannot be used in a function that
// returns a value, so a bad line records a failure and the test goes on with an empty picture.
Picture picture(const std::string& line) {
    std::string error;
    auto parsed = parsePicture(line, error);
    EXPECT_TRUE(parsed.has_value()) << error;
    return parsed.value_or(Picture{});
}

// A fixed set of pictures of blobs: the kind of art the levels are made from.
std::vector<Picture> blobPictures(int count, int width, int height, std::uint64_t seed) {
    // One stream feeds the whole set: a picture depends on the draws for those before it, but not
    // on count. The first picture of a set of six is therefore the same as that of a set of one
    // with the same size and seed.
    Random random(seed);
    std::vector<Picture> pictures;
    while (static_cast<int>(pictures.size()) < count) {
        Picture made;
        made.name = "blob" + std::to_string(pictures.size());
        made.width = width;
        made.height = height;
        made.bits.assign(width * height, false);
        // One blob per six blocks, rounded down: 16 for a 10x10 picture, 21 for 13x10. Blobs may
        // overlap, and the row is drawn before the column; swapping the two draws would change the
        // pictures and with them the pinned hashes.
        for (int blob = 0; blob < width * height / 6; ++blob) {
            const int row = static_cast<int>(random.below(height));
            const int col = static_cast<int>(random.below(width));
            // The 3x3 square around the centre is clipped at the picture's edges, so a blob in a
            // corner covers only 4 blocks.
            for (int r = std::max(0, row - 1); r <= std::min(height - 1, row + 1); ++r) {
                for (int c = std::max(0, col - 1); c <= std::min(width - 1, col + 1); ++c) {
                    // A white block turns black with a chance of 6 in 10. The || skips the draw
                    // for a block that is already black, so drawing regardless would shift the
                    // stream and change the rest of the set.
                    made.bits[r * width + c] = made.bits[r * width + c] || random.below(10) < 6;
                }
            }
        }
        pictures.push_back(std::move(made));
    }
    return pictures;
}

TEST(GeneratorTest, LevelsAreUniqueWithinTheGradeAndKeepTheirPicture) {
    for (const int maxGrade : {1, 2, 3}) {
        for (const Picture& art : blobPictures(4, 13, 10, 99)) {
            SCOPED_TRACE(art.name + " max grade " + std::to_string(maxGrade));
            const GenerateResult made = generateLevel(art, {5, maxGrade});
            // A low limit may be out of reach for a picture. That is a valid outcome as long as
            // the reported grade really exceeds the limit; there is no level to check then.
            if (made.status == GenerateStatus::kTooHard) {
                EXPECT_GT(made.grade, maxGrade);
                continue;
            }
            ASSERT_EQ(made.status, GenerateStatus::kOk);
            const SolveResult solved = solve(art.width, art.height, made.clues);
            ASSERT_EQ(solved.status, SolveStatus::kUnique);
            EXPECT_EQ(solved.solution, art.bits);
            EXPECT_EQ(solved.grade, made.grade);
            // The report takes the work from the generator: it is what the solver counts.
            EXPECT_EQ(solved.pairSteps, made.pairSteps);
            EXPECT_EQ(solved.whatIfSteps, made.whatIfSteps);
            EXPECT_LE(made.grade, maxGrade);
            // Far fewer clues than blocks, yet every kept clue is the picture's count.
            const std::vector<int> full = fullClues(art.width, art.height, art.bits);
            int kept = 0;
            for (std::size_t block = 0; block < full.size(); ++block) {
                // A negative entry marks a block without a clue, while 0 is a real clue: no black
                // in its square.
                if (made.clues[block] >= 0) {
                    EXPECT_EQ(made.clues[block], full[block]);
                    ++kept;
                }
            }
            EXPECT_EQ(kept, made.clueCount);
            // For 13x10 this demands fewer than 65 clues on 130 blocks.
            EXPECT_LT(kept, art.width * art.height / 2);
        }
    }
}

TEST(GeneratorTest, SameSeedSameLevelsOnEveryMachine) {
    // Exact output of a fixed set: no floating point, hash-order or thread count in decisions.
    std::string text;
    for (const Picture& art : blobPictures(6, 10, 10, 2024)) {
        const GenerateResult made = generateLevel(art, {17, 3});
        ASSERT_EQ(made.status, GenerateStatus::kOk);
        text += puzzle::formatLevel(art.width, made.clues, art.bits) + "\n";
    }
    // The hash covers all six level texts, so a change to one clue, to the level format or to the
    // pictures themselves shows up here. The text is printed on failure for comparison.
    EXPECT_EQ(hashBytes(text), 0x7f64ad9ebd216d8cull) << text;
    // Another seed thins in another order.
    const Picture first = blobPictures(1, 10, 10, 2024).front();
    // first is the same picture as the first one in the loop above, so only the seed differs
    // between the two calls.
    EXPECT_NE(generateLevel(first, {17, 3}).clues, generateLevel(first, {18, 3}).clues);
}

// One picture set with its options and expected hash. name becomes the suffix of the test name, so
// it must be unique within the set and made of letters and digits.
struct FixedSetCase {
    const char* name;
    int count;
    int width;
    int height;
    std::uint64_t pictureSeed;
    GenerateOptions options;
    std::uint64_t hash;  // of the level texts, one per line
};

class FixedSetTest : public ::testing::TestWithParam<FixedSetCase> {};

// Faster ways to reach the same acceptance decisions must not change a single clue.
TEST_P(FixedSetTest, SameLevelsAsEver) {
    const FixedSetCase& set = GetParam();
    std::string text;
    for (const Picture& art : blobPictures(set.count, set.width, set.height, set.pictureSeed)) {
        const GenerateResult made = generateLevel(art, set.options);
        // The status goes into the text as a number instead of being asserted, so a picture that
        // fails must keep failing in the same way. Renumbering GenerateStatus would change the
        // hashes too.
        text += std::to_string(static_cast<int>(made.status)) + " " +
                puzzle::formatLevel(art.width, made.clues, art.bits) + "\n";
    }
    EXPECT_EQ(hashBytes(text), set.hash) << text;
}

// The highest grade is 1, 2, 3 and 3 in turn, so each limit has a pinned set. WhatIfTall adds
// pictures much higher than wide, where mixing up rows and columns would show.
INSTANTIATE_TEST_SUITE_P(
    Grades, FixedSetTest,
    ::testing::Values(FixedSetCase{"Single", 4, 12, 12, 31, {3, 1}, 0x4a0ba8ea7a1cfc0eull},
                      FixedSetCase{"Pair", 4, 16, 14, 32, {4, 2}, 0xee1887a617a739b7ull},
                      FixedSetCase{"WhatIf", 3, 20, 20, 33, {5, 3}, 0xa2a477de7bbe0d11ull},
                      FixedSetCase{"WhatIfTall", 2, 12, 30, 34, {6, 3}, 0x103a55e6553ec729ull}),
    [](const ::testing::TestParamInfo<FixedSetCase>& param) {
        return std::string(param.param.name);
    });

TEST(GeneratorTest, WhatIfLevelsAreUniqueAndMostlyNeedWhatIfSteps) {
    int needWhatIf = 0;
    const std::vector<Picture> pictures = blobPictures(8, 16, 16, 31);
    for (const Picture& art : pictures) {
        GenerateOptions options{9, 3};
        // Asks for a level that needs what-if steps. The checks below accept a lower grade for a
        // single picture, so the request counts as a preference that is measured over the set.
        options.whatIf = true;
        const GenerateResult made = generateLevel(art, options);
        ASSERT_EQ(made.status, GenerateStatus::kOk) << art.name;
        const SolveResult solved = solve(art.width, art.height, made.clues);
        ASSERT_EQ(solved.status, SolveStatus::kUnique) << art.name;
        EXPECT_EQ(solved.solution, art.bits);
        EXPECT_EQ(solved.grade, made.grade);
        EXPECT_LE(made.grade, kGradeWhatIf);
        // The grade and the work must tell the same story: the top grade exactly when the solver
        // took at least one what-if step.
        EXPECT_EQ(made.grade == kGradeWhatIf, solved.whatIfSteps > 0) << art.name;
        EXPECT_EQ(solved.pairSteps, made.pairSteps) << art.name;
        EXPECT_EQ(solved.whatIfSteps, made.whatIfSteps) << art.name;
        needWhatIf += made.grade == kGradeWhatIf ? 1 : 0;
        // The same inputs give the same level.
        EXPECT_EQ(generateLevel(art, options).clues, made.clues);
    }
    // At least half must need what-ifs, which is 4 of the 8 pictures.
    EXPECT_GE(needWhatIf * 2, static_cast<int>(pictures.size()));
}

// Pictures where thinning keeps what-ifs that a deduction from nothing does not reach within its
// step limit (a checkerboard rests on what-ifs throughout): what comes out is still a level the
// solver grades as asked.
TEST(GeneratorTest, HardPicturesGiveLevelsTheSolverGradesAsMade) {
    struct Case {
        const char* name;
        int size;
        bool checker;
    };
    for (const Case& kind : {Case{"checker", 30, true}, Case{"noise", 20, false}}) {
        // Seeded afresh for each kind, so the noise does not depend on the case before it.
        Random random(41);
        Picture art;
        art.name = kind.name;
        art.width = kind.size;
        art.height = kind.size;
        for (int block = 0; block < kind.size * kind.size; ++block) {
            // Row plus column is odd for a black block: on the 30-wide board block 0 is white,
            // block 1 black and block 30, which starts the second row, black again.
            art.bits.push_back(kind.checker ? (block / kind.size + block % kind.size) % 2 == 1
                                            : random.below(2) == 1);
        }
        SCOPED_TRACE(art.name);
        const GenerateResult made = generateLevel(art, {1, 3});
        ASSERT_EQ(made.status, GenerateStatus::kOk);
        const SolveResult solved = solve(art.width, art.height, made.clues);
        ASSERT_EQ(solved.status, SolveStatus::kUnique);
        EXPECT_EQ(solved.solution, art.bits);
        EXPECT_EQ(solved.grade, made.grade);
        EXPECT_EQ(solved.pairSteps, made.pairSteps);
        EXPECT_EQ(solved.whatIfSteps, made.whatIfSteps);
        EXPECT_LE(made.grade, kGradeWhatIf);
    }
}

TEST(GeneratorTest, KeepsTheCluesItIsTold) {
    Picture art = blobPictures(1, 10, 10, 7).front();
    // Blocks are numbered row by row, so on 10x10 these are the corners 0 and 99 and the inner
    // blocks 11 (row 1, column 1) and 55 (row 5, column 5).
    art.mustKeep = {0, 11, 55, 99};
    const GenerateResult made = generateLevel(art, {1, 3});
    ASSERT_EQ(made.status, GenerateStatus::kOk);
    const std::vector<int> full = fullClues(art.width, art.height, art.bits);
    for (const int block : art.mustKeep) {
        // A clue that was thinned away would be negative and could not equal the full count.
        EXPECT_EQ(made.clues[block], full[block]) << block;
    }
}

TEST(GeneratorTest, ReportsPicturesThatStayAmbiguous) {
    // Two blocks, one black: both clues read 1 whichever it is.
    const Picture twins = picture("twins 2 1 10");
    // Even the full set of clues fits both 10 and 01, so neither another seed nor a higher grade
    // could help. The plain picture, with the same options, shows that the options are not the
    // cause.
    EXPECT_EQ(generateLevel(twins, {1, 3}).status, GenerateStatus::kAmbiguous);
    const Picture plain = picture("plain 3 3 010111010");
    EXPECT_EQ(generateLevel(plain, {1, 3}).status, GenerateStatus::kOk);
}

struct PictureLineCase {
    const char* name;
    const char* line;
    bool valid;
};

class PictureLineTest : public ::testing::TestWithParam<PictureLineCase> {};

TEST_P(PictureLineTest, ParsesOrExplains) {
    std::string error;
    const auto parsed = parsePicture(GetParam().line, error);
    EXPECT_EQ(parsed.has_value(), GetParam().valid) << error;
    // A refusal must come with a message, and an accepted line must leave the message empty.
    EXPECT_EQ(error.empty(), GetParam().valid);
}

// The refused lines differ from a good one in a single respect where possible. For 2x2 the blocks
// run from 0 to 3, so must=4 is just outside; 1002 has the right length but a digit that is no
// bit; grade=4 is just above the highest grade. Difficulty shows that the options after the bits
// can be combined.
INSTANTIATE_TEST_SUITE_P(
    Cases, PictureLineTest,
    ::testing::Values(PictureLineCase{"Plain", "cat 2 2 1001", true},
                      PictureLineCase{"Tabs", "cat\t2\t2\t1001", true},
                      PictureLineCase{"Must", "cat 2 2 1001 must=0,3", true},
                      PictureLineCase{"MustOutside", "cat 2 2 1001 must=4", false},
                      PictureLineCase{"MustNotNumber", "cat 2 2 1001 must=a", false},
                      PictureLineCase{"FifthNotMust", "cat 2 2 1001 keep=1", false},
                      PictureLineCase{"ShortBits", "cat 2 2 100", false},
                      PictureLineCase{"BadBit", "cat 2 2 1002", false},
                      PictureLineCase{"ZeroWidth", "cat 0 2 ", false},
                      PictureLineCase{"SignedSize", "cat +2 2 1001", false},
                      PictureLineCase{"MissingField", "cat 2 2", false},
                      PictureLineCase{"TooMany", "cat 2 2 1001 must=1 x", false},
                      PictureLineCase{"Difficulty", "cat 2 2 1001 must=0 grade=3 whatif", true},
                      PictureLineCase{"GradeOnly", "cat 2 2 1001 grade=1", true},
                      PictureLineCase{"BadGrade", "cat 2 2 1001 grade=4", false},
                      PictureLineCase{"GradeNotNumber", "cat 2 2 1001 grade=x", false}),
    [](const ::testing::TestParamInfo<PictureLineCase>& param) {
        return std::string(param.param.name);
    });

// Runs in the suite PictureLineTest, while the cases above run in Cases/PictureLineTest, so a
// plain TEST and the parameterized fixture can share the name.
TEST(PictureLineTest, CommentsAndBlankLinesHoldNoPicture) {
    EXPECT_TRUE(isPictureComment(""));
    EXPECT_TRUE(isPictureComment("   "));
    EXPECT_TRUE(isPictureComment("# note"));
    EXPECT_FALSE(isPictureComment("cat 2 2 1001"));
}

TEST(FullCluesTest, CountsEachSquare) {
    // 3x3 worked example picture: blacks at 0, 3 and 4.
    const std::vector<bool> bits = {true, false, false, true, true, false, false, false, false};
    // A clue counts the blacks in the 3x3 square around its block, its own block included and
    // clipped at the edges. Block 0 sees 0, 1, 3 and 4, of which three are black; block 8 sees 4,
    // 5, 7 and 8, of which only 4 is.
    EXPECT_EQ(fullClues(3, 3, bits), (std::vector<int>{3, 3, 1, 3, 3, 1, 2, 2, 1}));
}

}  // namespace
}  // namespace vantorelle::levelgen
