// The committed level content: the hand-made course levels, the pictures and the level texts
// built from them. Reads the source tree named by VANTORELLE_SOURCE_DIR.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Assign.h"
#include "PictureFile.h"
#include "Plan.h"
#include "SourceAssign.h"
#include "SourceSet.h"
#include "game/puzzle/Level.h"

namespace picturegen {
namespace {

using vantorelle::puzzle::Level;
using vantorelle::puzzle::parseLevel;

// Holds the level files on disk against the moves of the course, the plan and the pictures. A
// board state is a flat vector of kBlank, kBlack and kWhite, row by row; presolved() builds one
// from a level's solution, and countSolutions() tells whether the clues settle what is still
// blank. One fixture loads the two hand-made levels, the other the plan and the pictures, and the
// last test ties levels.txt to both. Levels count from 1 but lines and pictures from 0, and the
// first picture is level 3, hence the + 3, + 2 and - 1 in the tests.
constexpr int kLevelCount = 1138;
constexpr int kBlank = 0;
constexpr int kBlack = 1;
constexpr int kWhite = 2;

// With the variable unset the path is relative to the working directory, so the tests then have to
// run from the source root.
std::filesystem::path levelsDir() {
    const char* root = std::getenv("VANTORELLE_SOURCE_DIR");
    return std::filesystem::path(root != nullptr ? root : ".") / "assets" / "levels";
}

// A file that cannot be opened gives an empty list and no error; the callers notice it by checking
// the number of lines.
std::vector<std::string> readLines(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

// Solutions of a level's clues that agree with `fixed` (kBlank = free), counted up to `limit`:
// a plain search with clue pruning, independent of the generator's solver.
int countSolutions(const Level& level, std::vector<int> fixed, int limit = 2) {
    const int n = level.blockCount();
    std::vector<int> order;
    for (int i = 0; i < n; ++i) {
        if (fixed[i] == kBlank) {
            order.push_back(i);
        }
    }
    // A block counts in the clues of its own square and in no others, so after one block changes
    // these are the only clues to look at again.
    auto consistent = [&](int block) {
        for (int c : level.neighbours[block]) {
            if (!level.hasClue(c)) {
                continue;
            }
            int black = 0;
            int open = 0;
            for (int j : level.neighbours[c]) {
                black += fixed[j] == kBlack ? 1 : 0;
                open += fixed[j] == kBlank ? 1 : 0;
            }
            // A clue fails when it has too many blacks or can no longer get enough: clue 4 with 2
            // black and 1 open fails, since 2 + 1 < 4. With nothing open the two tests together
            // demand exactly the clue's number.
            if (black > level.clues[c] || black + open < level.clues[c]) {
                return false;
            }
        }
        return true;
    };
    // The search checks clues around the blocks it sets, so a clue whose whole square is fixed
    // from the start would go unchecked without this pass.
    for (int i = 0; i < n; ++i) {
        if (fixed[i] != kBlank && !consistent(i)) {
            return 0;
        }
    }
    int found = 0;
    // The search calls itself by name, which a lambda held in auto could not do here.
    std::function<void(std::size_t)> search = [&](std::size_t k) {
        // Two solutions are enough to show that a level is ambiguous, so with the default limit
        // the answer is 0, 1 or 2, where 2 means two or more.
        if (found >= limit) {
            return;
        }
        if (k == order.size()) {
            ++found;
            return;
        }
        for (int state : {kBlack, kWhite}) {
            fixed[order[k]] = state;
            if (consistent(order[k])) {
                search(k + 1);
            }
        }
        // The block has to be blank again before returning, or the callers higher up would count
        // it as settled when they try their other colour.
        fixed[order[k]] = kBlank;
    };
    search(0);
    return found;
}

int solutionState(const Level& level, int block) {
    return level.solution[block] ? kBlack : kWhite;
}

// The area-mode tap of the course: fill the blanks of a clue's square at once.
void areaTap(const Level& level, std::vector<int>& states, int block) {
    ASSERT_TRUE(level.hasClue(block)) << "block " << block << " must carry a clue";
    int black = 0;
    std::vector<int> blanks;
    for (int j : level.neighbours[block]) {
        black += states[j] == kBlack ? 1 : 0;
        if (states[j] == kBlank) {
            blanks.push_back(j);
        }
    }
    const int rest = level.clues[block] - black;
    // All blanks get one colour: black when more than half of them still have to be black, else
    // white. With 6 blanks, a rest of 6 gives black and a rest of 3 or 0 gives white. The tap is
    // therefore right only where the blanks share one colour in the solution.
    const int fill = (rest < 0 || rest > static_cast<int>(blanks.size()) / 2) ? kBlack : kWhite;
    for (int j : blanks) {
        states[j] = fill;
    }
}

// Pre-solved blocks of the course levels: level 1 lists the blocks solved, levels 2 to 6 the
// blocks left to the player.
const std::map<int, std::vector<int>> kLeftOpen{
    {2, {1, 7, 28, 48, 49, 50, 56, 57, 58}},
    {3, {1,   8,   9,   12,  18,  43,  47,  69,  70,  93,  94,  95,  103, 104,
         105, 113, 114, 115, 127, 128, 129, 137, 139, 140, 147, 148, 149}},
    {4, {22, 23, 25, 30, 34, 38, 43,  49,  51,  57,  58,  63,  68,  69,  70,  73,  76,  78,
         80, 87, 82, 90, 93, 94, 108, 111, 114, 116, 120, 121, 128, 132, 135, 139, 142, 148}},
    {5, {2,  6,   7,   8,   10,  13,  14,  15,  189, 19,  21,  27,  31,  32,  33,  42,  45,  46,
         53, 55,  60,  61,  62,  64,  66,  70,  73,  75,  79,  80,  82,  84,  88,  91,  93,  95,
         96, 102, 104, 110, 111, 113, 115, 116, 120, 121, 125, 130, 131, 132, 133, 137, 142, 147}},
    {6,
     {0,   1,   2,   4,   5,   7,   8,   9,   11,  13,  14,  16,  18,  21,  25,  27,  29,  31,  32,
      33,  35,  41,  43,  45,  46,  50,  51,  52,  55,  60,  61,  63,  64,  65,  69,  71,  72,  73,
      77,  78,  81,  82,  83,  84,  86,  90,  91,  92,  95,  100, 101, 103, 105, 110, 111, 112, 114,
      115, 119, 120, 121, 122, 125, 132, 133, 134, 135, 136, 137, 138, 142, 144, 146, 148, 149}},
};
// These 11 blocks, block 0 and the six painted ones make 18 of 25. Left for the area taps are 10,
// 11, 15, 16, 20 and 21 around block 15, and block 23 itself.
const std::vector<int> kLevelOneSolved{1, 2, 3, 4, 8, 9, 14, 17, 18, 22, 24};

// Every block but the open ones set to its solution.
std::vector<int> presolved(const Level& level, const std::vector<int>& open) {
    std::vector<int> states(static_cast<std::size_t>(level.blockCount()), kBlank);
    for (int i = 0; i < level.blockCount(); ++i) {
        if (std::find(open.begin(), open.end(), i) == open.end()) {
            states[i] = solutionState(level, i);
        }
    }
    return states;
}

class CourseLevels : public ::testing::Test {
protected:
    void SetUp() override {
        handmade_ = readLines(levelsDir() / "handmade.txt");
        // A fatal failure in SetUp keeps the test body from running, so the tests may index both
        // lines without a check of their own.
        ASSERT_EQ(handmade_.size(), 2u) << "handmade.txt holds levels 1 and 2";
    }
    std::vector<std::string> handmade_;
};

TEST_F(CourseLevels, LevelOneFitsTheCourseAndEndsSolved) {
    const auto level = parseLevel(handmade_[0]);
    ASSERT_TRUE(level.has_value());
    ASSERT_EQ(level->width, 5);
    ASSERT_EQ(level->height, 5);
    EXPECT_FALSE(level->solution[0]);
    for (int b : {5, 6, 7, 12, 13, 19}) {
        EXPECT_TRUE(level->solution[b]) << "block " << b << " is painted black by the course";
    }
    ASSERT_TRUE(level->hasClue(15));
    ASSERT_TRUE(level->hasClue(23));
    const std::vector<int> square{10, 11, 15, 16, 20, 21};
    const int black = static_cast<int>(
        std::count_if(square.begin(), square.end(), [&](int b) { return level->solution[b]; }));
    // The area tap on 15 finds all six blocks blank and fills them with one colour, so a mixed
    // square could not end solved.
    EXPECT_TRUE((black == 0 && level->clues[15] == 0) || (black == 6 && level->clues[15] == 6));

    // Play the course: pre-solve, tap block 0 twice, paint the six blocks, area taps on 15
    // and, in area mode, on 23.
    std::vector<int> states(25, kBlank);
    for (int b : kLevelOneSolved) {
        states[b] = solutionState(*level, b);
    }
    // The first tap paints the block black and the second turns it white, which is the state the
    // solution was checked for above.
    states[0] = kBlack;
    states[0] = kWhite;
    for (int b : {19, 13, 12, 7, 6, 5}) {
        states[b] = kBlack;
    }
    areaTap(*level, states, 15);
    // By now 23 is the one blank in its square. Half of one blank rounds down to 0, so a rest of 1
    // paints it black and a rest of 0 white.
    areaTap(*level, states, 23);
    for (int b = 0; b < 25; ++b) {
        EXPECT_EQ(states[b], solutionState(*level, b)) << "block " << b;
    }
}

TEST_F(CourseLevels, LevelTwoIsEightSquareAndItsOpenBlocksFollow) {
    const auto level = parseLevel(handmade_[1]);
    ASSERT_TRUE(level.has_value());
    EXPECT_EQ(level->width, 8);
    EXPECT_EQ(level->height, 8);
    // Nine of the 64 blocks are open. A count of 1 says that the clues fit the pre-solved blocks
    // and leave a single way to fill the others.
    EXPECT_EQ(countSolutions(*level, presolved(*level, kLeftOpen.at(2))), 1);
}

TEST_F(CourseLevels, HandMadeLevelsAreUniqueAlsoWithEveryClueShown) {
    for (const std::string& text : handmade_) {
        auto level = parseLevel(text);
        ASSERT_TRUE(level.has_value()) << text;
        // Here open is a whole board of blank states, not a list of block numbers as in
        // presolved().
        const std::vector<int> open(static_cast<std::size_t>(level->blockCount()), kBlank);
        EXPECT_EQ(countSolutions(*level, open), 1) << text;
        // Sides of 5 and 8 can leave a picture ambiguous even fully clued: check this one.
        for (int b = 0; b < level->blockCount(); ++b) {
            int black = 0;
            for (int j : level->neighbours[b]) {
                black += level->solution[j] ? 1 : 0;
            }
            // Every block gets the number of blacks in its square, whether it showed a clue before
            // or not. The level is this test's own copy.
            level->clues[b] = black;
        }
        EXPECT_EQ(countSolutions(*level, open), 1) << "fully clued: " << text;
    }
}

class CommittedSet : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        auto plan = readPlan((levelsDir() / "plan.txt").string(), &error);
        ASSERT_TRUE(plan.has_value()) << error;
        plan_ = *plan;
        auto pictures = readPictureFile((levelsDir() / "pictures.txt").string(), &error);
        ASSERT_TRUE(pictures.has_value()) << error;
        pictures_ = std::move(*pictures);
    }
    Plan plan_;
    std::vector<PictureLine> pictures_;
};

TEST_F(CommittedSet, PicturesFollowThePlan) {
    ASSERT_EQ(plan_.firstLevel(), 3);
    ASSERT_EQ(plan_.lastLevel(), kLevelCount);
    ASSERT_EQ(static_cast<int>(pictures_.size()), kLevelCount - 2);
    std::set<std::string> names;
    std::map<std::string, std::vector<int>> subjects;
    std::set<std::pair<Size, std::vector<std::uint8_t>>> drawings;
    int plannedWhatIfs = 0;
    int whatIfs = 0;
    for (std::size_t i = 0; i < pictures_.size(); ++i) {
        const int level = static_cast<int>(i) + 3;
        const PictureLine& p = pictures_[i];
        const Size size{p.grid.width, p.grid.height};
        const std::vector<Size> sizes = plan_.sizesOf(level);
        EXPECT_NE(std::find(sizes.begin(), sizes.end(), size), sizes.end()) << "level " << level;
        EXPECT_NE(size.width % 3, 2) << "level " << level;
        EXPECT_NE(size.height % 3, 2) << "level " << level;
        EXPECT_TRUE(names.insert(p.name).second) << p.name << " twice";
        // A subject comes again only in another drawing, at most three times in all and
        // never within 100 levels of its last time (the sets hold fewer subjects than levels).
        auto& at = subjects[subjectOf(p.name)];
        EXPECT_TRUE(at.empty() || level - at.back() >= 100)
            << "level " << level << " shows " << subjectOf(p.name) << " again, after level "
            << at.back();
        at.push_back(level);
        EXPECT_LE(at.size(), 3u) << subjectOf(p.name);
        EXPECT_TRUE(drawings.insert({size, p.grid.bits}).second) << "level " << level;
        EXPECT_GT(p.grid.blackCount(), 0) << "level " << level;
        // The drawing fills its board: at most a tenth of the rows or of the columns stay empty
        // (a fifth on the ten-wide course boards), and a fifth of the blocks at least are black.
        EXPECT_LE(emptyLineShare(p.grid), level <= 6 ? 0.2 : 0.1)
            << "level " << level << " " << p.name;
        EXPECT_GE(p.grid.blackCount() * 5, size.width * size.height)
            << "level " << level << " " << p.name;
        // Single-clue levels are the plan's; a what-if level that took a picture needing none
        // is a pair level, and a later pair level of the plan makes up for it: never more
        // what-if levels so far than the plan asks for.
        const Difficulty planned = plan_.difficultyOf(level);
        if (planned.maxGrade < kGradePairs) {
            EXPECT_EQ(p.maxGrade, planned.maxGrade) << "level " << level;
        } else {
            EXPECT_TRUE(p.maxGrade == kGradePairs || p.maxGrade == kGradeWhatIf)
                << "level " << level;
            EXPECT_TRUE(!p.whatIf || p.maxGrade == kGradeWhatIf) << "level " << level;
        }
        plannedWhatIfs += planned.whatIf ? 1 : 0;
        whatIfs += p.whatIf ? 1 : 0;
        EXPECT_LE(whatIfs, plannedWhatIfs) << "level " << level;
    }
    const Size last{pictures_.back().grid.width, pictures_.back().grid.height};
    EXPECT_GE(last.width * last.height, 30 * 40);
    for (int level : {3, 4, 5, 6}) {
        EXPECT_EQ(plan_.sizesOf(level), (std::vector<Size>{{10, 15}}));
    }
    EXPECT_EQ(plan_.sizeOf(7), (Size{10, 10}));
}

// Repeats as a player sees them, by what the reviewers named each picture: faces and figures
// never within 40 levels of each other; a thing (named word for word alike) and a kind (the
// name's last word: every bird) never back to back within ten levels, a thing at most eight
// times. The set holds fewer things than levels, so those two come back; build-levels.sh
// reports how often.
TEST_F(CommittedSet, SubjectsKindsAndFacesAreSpacedApart) {
    std::string text;
    {
        std::ifstream in(levelsDir() / "reviewed.txt");
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::string error;
    const auto reviewed = parseReviewed(text, &error);
    ASSERT_TRUE(reviewed.has_value()) << error;
    int lastFace = -kFaceGap;
    std::map<std::string, std::vector<int>> things;
    std::map<std::string, int> kinds;
    for (std::size_t i = 0; i < pictures_.size(); ++i) {
        const int level = static_cast<int>(i) + 3;
        const auto seen = reviewed->find(pictures_[i].name);
        ASSERT_NE(seen, reviewed->end()) << "level " << level << " was never reviewed";
        const std::string& named = seen->second.seen;
        if (showsFaceOrFigure(pictures_[i].name, named)) {
            EXPECT_GE(level - lastFace, kFaceGap) << "level " << level << ": " << named;
            lastFace = level;
        }
        auto& at = things[seenThing(named)];
        EXPECT_TRUE(at.empty() || level - at.back() >= 10) << "level " << level << ": " << named;
        at.push_back(level);
        EXPECT_LE(at.size(), 8u) << named;
        const auto [kind, fresh] = kinds.emplace(seenKind(named), level);
        EXPECT_TRUE(fresh || level - kind->second >= 10)
            << "level " << level << ": " << named << " after level " << kind->second;
        kind->second = level;
    }
}

// Every set a level's picture comes from is credited, with the package and version that
// fetch-sources pins, in the credits that ship with the game (the licences ask for it).
TEST_F(CommittedSet, EverySetShownIsCredited) {
    const auto readAll = [](const std::filesystem::path& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string credits = readAll(levelsDir() / ".." / "credits" / "credits.txt");
    const std::string fetch =
        readAll(levelsDir() / ".." / ".." / "tools" / "picturegen" / "fetch-sources");
    ASSERT_FALSE(credits.empty());
    ASSERT_FALSE(fetch.empty());
    // fetch-sources pins each set as "SET PACKAGE VERSION INTEGRITY".
    std::map<std::string, std::string> packages;
    std::istringstream lines(fetch);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string set, package, version;
        if (words >> set >> package >> version && set.front() == '"' &&
            package.rfind("@iconify-json/", 0) == 0) {
            packages[set.substr(1)] = package + " " + version;
        }
    }
    std::set<std::string> shown;
    for (const PictureLine& p : pictures_) {
        std::string set;
        for (const std::string& s : sourceSetNames()) {
            if (p.name.rfind(s + "-", 0) == 0 && s.size() > set.size()) {
                set = s;
            }
        }
        ASSERT_FALSE(set.empty()) << p.name;
        shown.insert(set);
    }
    for (const std::string& set : shown) {
        ASSERT_EQ(packages.count(set), 1u) << set << " is not pinned in fetch-sources";
        EXPECT_NE(credits.find("package: " + packages[set] + "\n"), std::string::npos) << set;
    }
}

TEST_F(CommittedSet, LevelTextsAreTheHandMadeLevelsThenThePictures) {
    const auto levels = readLines(levelsDir() / "levels.txt");
    const auto handmade = readLines(levelsDir() / "handmade.txt");
    ASSERT_EQ(static_cast<int>(levels.size()), kLevelCount);
    ASSERT_EQ(handmade.size(), 2u);
    EXPECT_EQ(levels[0], handmade[0]);
    EXPECT_EQ(levels[1], handmade[1]);
    for (std::size_t i = 0; i < pictures_.size(); ++i) {
        const auto level = parseLevel(levels[i + 2]);
        ASSERT_TRUE(level.has_value()) << "level " << i + 3;
        // Both sides are compared by flat block index below, so the sizes have to agree first.
        ASSERT_EQ(level->width, pictures_[i].grid.width) << "level " << i + 3;
        ASSERT_EQ(level->height, pictures_[i].grid.height) << "level " << i + 3;
        for (int b = 0; b < level->blockCount(); ++b) {
            ASSERT_EQ(level->solution[b], pictures_[i].grid.bits[b] != 0)
                << "level " << i + 3 << " block " << b;
        }
    }
    // The practice levels start pre-solved but for a few blocks, which the clues must settle.
    for (int number : {3, 4, 5, 6}) {
        const auto level = parseLevel(levels[number - 1]);
        ASSERT_TRUE(level.has_value());
        // A count of 0 would mean that the pre-solved blocks contradict a clue, and 2 that the
        // player would have to guess.
        EXPECT_EQ(countSolutions(*level, presolved(*level, kLeftOpen.at(number))), 1)
            << "level " << number;
    }
}

}  // namespace
}  // namespace picturegen
