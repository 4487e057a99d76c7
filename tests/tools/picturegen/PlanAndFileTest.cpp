// The plan and the picture line formats: what they accept and how they fail.
#include <gtest/gtest.h>

#include "Assign.h"
#include "PictureFile.h"
#include "Plan.h"

namespace picturegen {
namespace {

// Levels take their band's sizes in turn, counted from the band's first level: 7 gets 10x10, 8
// gets 10x12 and 9 wraps back to 10x10. A level past the last band has size 0x0.
TEST(Plan, CyclesSizesWithinABand) {
    std::string error;
    const auto plan = parsePlan("# sizes\n3 6 10x15\n\n7 10 10x10 10x12  # mixed\n", &error);
    ASSERT_TRUE(plan.has_value()) << error;
    EXPECT_EQ(plan->firstLevel(), 3);
    EXPECT_EQ(plan->lastLevel(), 10);
    EXPECT_EQ(plan->sizeOf(4), (Size{10, 15}));
    EXPECT_EQ(plan->sizeOf(7), (Size{10, 10}));
    EXPECT_EQ(plan->sizeOf(8), (Size{10, 12}));
    EXPECT_EQ(plan->sizeOf(9), (Size{10, 10}));
    EXPECT_EQ(plan->sizeOf(11), (Size{0, 0}));
    EXPECT_EQ(plan->distinctSizes().size(), 3u);
}

// Neighbouring bands with the same limit join into one run even when their sizes differ: 3-6 and
// 7-9 are both grade 1, so they come back as 3-9. The last band names no grade and takes the
// default, while a level outside the plan gets 0.
TEST(Plan, GradeLimitsMergeIntoRuns) {
    std::string error;
    const auto plan = parsePlan(
        "3 6 10x15 grade=1\n7 9 10x10 grade=1\n10 12 12x12 grade=2\n13 20 13x13\n", &error);
    ASSERT_TRUE(plan.has_value()) << error;
    EXPECT_EQ(plan->maxGradeOf(8), 1);
    EXPECT_EQ(plan->maxGradeOf(13), kDefaultMaxGrade);
    EXPECT_EQ(plan->maxGradeOf(21), 0);
    const auto runs = plan->gradeRuns();
    // Stops the test here on a wrong count, since the lines below index the runs directly.
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].first, 3);
    EXPECT_EQ(runs[0].last, 9);
    EXPECT_EQ(runs[0].maxGrade, 1);
    EXPECT_EQ(runs[1].first, 10);
    EXPECT_EQ(runs[2].last, 20);
    EXPECT_EQ(runs[2].maxGrade, 3);
}

// The band 7-26 has 20 levels, so shares of 10/30/60 percent must give exactly 2, 6 and 12 levels
// of grades 1, 2 and 3.
TEST(Plan, MixSpreadsDifficultiesEvenlyThroughABand) {
    std::string error;
    const auto plan = parsePlan("3 6 10x15 grade=1\n7 26 10x10 12x12 mix=10/30/60\n", &error);
    ASSERT_TRUE(plan.has_value()) << error;
    // A band without a mix gives its plain grade limit and no what-if.
    EXPECT_EQ(plan->difficultyOf(4), (Difficulty{1, false}));
    EXPECT_EQ(plan->sizesOf(9), (std::vector<Size>{{10, 10}, {12, 12}}));
    // Indexed by grade, so slots 1 to 3 are used and slot 0 only pads.
    std::vector<int> count(4, 0);
    int whatIfRun = 0;
    int longestWhatIfRun = 0;
    for (int level = 7; level <= 26; ++level) {
        const Difficulty d = plan->difficultyOf(level);
        ++count[d.maxGrade];
        EXPECT_EQ(d.whatIf, d.maxGrade == 3) << level;
        // Falls back to 0 at a level without what-if, so the maximum below is the longest unbroken
        // stretch.
        whatIfRun = d.whatIf ? whatIfRun + 1 : 0;
        longestWhatIfRun = std::max(longestWhatIfRun, whatIfRun);
    }
    EXPECT_EQ(count[1], 2);
    EXPECT_EQ(count[2], 6);
    EXPECT_EQ(count[3], 12);
    // The easier levels come between the harder ones, not all at the start.
    EXPECT_LE(longestWhatIfRun, 3);
    EXPECT_EQ(plan->difficultyOf(27), (Difficulty{0, false}));
}

TEST(Plan, RejectsMalformedLines) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"", "no bands"},
        {"3 6\n", "line 1"},
        {"6 3 10x10\n", "line 1"},
        {"3 6 10*10\n", "bad size"},
        {"3 6 0x10\n", "bad size"},
        {"3 6 10x10\n8 9 10x10\n", "line 2"},
        {"three 6 10x10\n", "line 1"},
        {"3 6 10x10 grade=4\n", "bad grade"},
        {"3 6 10x10 grade=\n", "bad grade"},
        {"3 6 10x10 mix=10/20/30\n", "bad mix"},
        {"3 6 10x10 mix=10/90\n", "bad mix"},
        {"3 6 10x10 mix=-10/60/50\n", "bad mix"},
    };
    for (const auto& [text, message] : cases) {
        std::string error;
        EXPECT_FALSE(parsePlan(text, &error).has_value()) << text;
        EXPECT_NE(error.find(message), std::string::npos) << text << " -> " << error;
    }
}

// The must list holds block indices into the bits: 0 and 5 are the first and last of the six
// blocks, both black here.
TEST(PictureFile, LineRoundTrips) {
    PictureLine picture{"material-home", Grid(3, 2), {0, 5}};
    picture.grid.bits = {1, 0, 1, 0, 1, 1};
    const std::string line = formatPictureLine(picture);
    EXPECT_EQ(line, "material-home 3 2 101011 must=0,5");
    const auto back = parsePictureLine(line, nullptr);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->name, picture.name);
    EXPECT_EQ(back->grid.bits, picture.grid.bits);
    EXPECT_EQ(back->must, picture.must);
}

// With an empty must list the line has no must= field at all, and the grade and what-if follow the
// bits directly. Grade 3 is the highest accepted, so 4 fails to parse.
TEST(PictureFile, DifficultyRoundTrips) {
    PictureLine picture{"game-icons-cat", Grid(2, 1), {}, 3, true};
    picture.grid.bits = {1, 0};
    const std::string line = formatPictureLine(picture);
    EXPECT_EQ(line, "game-icons-cat 2 1 10 grade=3 whatif");
    const auto back = parsePictureLine(line, nullptr);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->maxGrade, 3);
    EXPECT_TRUE(back->whatIf);
    EXPECT_FALSE(parsePictureLine("x 2 1 10 grade=4", nullptr).has_value());
}

TEST(PictureFile, RejectsMalformedLines) {
    // A 2x2 picture needs four digits and has indices 0 to 3, so must=4 is one past the end.
    for (const char* line : {"x 2 2 101", "x 2 2 10a1", "x 0 2 ", "x 2 2 1011 must=4",
                             "x 2 2 1011 must=1,,2", "x 2 2 1011 colour=red", "x 2 2"}) {
        EXPECT_FALSE(parsePictureLine(line, nullptr).has_value()) << line;
    }
}

// An entry without a wildcard must match the whole name, so "exact" leaves "exactly" alone. In
// material-[0-9]* one digit has to follow the dash: "10k" passes, "home" does not.
TEST(Exclusions, MatchNamesAndPatterns) {
    const Exclusions e = parseExclusions("# brands\nfontawesome-git* material-[0-9]*\nexact\n");
    EXPECT_TRUE(e.excludes("fontawesome-github"));
    EXPECT_TRUE(e.excludes("material-10k"));
    EXPECT_TRUE(e.excludes("exact"));
    EXPECT_FALSE(e.excludes("material-home"));
    EXPECT_FALSE(e.excludes("exactly"));
}

}  // namespace
}  // namespace picturegen
