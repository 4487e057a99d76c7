// Silhouette drawings: rendering, fitting to a board, and what a picture's name says.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Presolve.h"
#include "SourceAssign.h"
#include "SvgRaster.h"
#include "Threshold.h"

namespace picturegen {
namespace {

std::string svg(const std::string& body, int width = 64, int height = 64) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
           "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) +
           " " + std::to_string(height) + "\">" + body + "</svg>";
}

// A house outline that reads from 12 blocks on, and a crab that reads from 15 only.
std::string houseSvg() {
    return svg(
        "<path d='M32 6L58 30V58H6V30Z' fill='none' stroke='black' stroke-width='8'/>"
        "<rect x='26' y='38' width='12' height='20'/>");
}

std::string crabSvg() {
    return svg(
        "<circle cx='32' cy='36' r='18' fill='none' stroke='black' stroke-width='8'/>"
        "<path d='M6 4V24H20M58 4V24H44' fill='none' stroke='black' stroke-width='7'/>");
}

// Every picture rendered; empty, with the failure reported, when one does not render.
std::vector<std::optional<SvgMaster>> renderAll(const std::vector<SourcePicture>& pictures) {
    std::vector<std::optional<SvgMaster>> masters;
    for (const SourcePicture& p : pictures) {
        masters.push_back(SvgMaster::render(p.svg));
        if (!masters.back()) {
            ADD_FAILURE() << p.name << " does not render";
            return {};
        }
    }
    return masters;
}

TEST(SvgMaster, CropsToTheDrawingAndFillsTheBoard) {
    // A wide bar far inside a padded canvas.
    const auto master = SvgMaster::render(svg("<rect x='16' y='28' width='32' height='8'/>"));
    ASSERT_TRUE(master.has_value());
    EXPECT_NEAR(master->aspect(), 4.0, 0.1);
    const Coverage c = master->coverage(12, 3);
    EXPECT_NEAR(c.glyphWidth, 12.0, 1e-9);
    EXPECT_NEAR(c.glyphHeight, 3.0, 1e-9);
    for (float block : c.blocks) {
        EXPECT_GT(block, 0.9f);
    }
    // On a square board the bar keeps its shape: rows above and below stay white.
    const ThresholdResult square = thresholdCoverage(master->coverage(12, 12));
    EXPECT_GT(emptyLineShare(square.rendering.grid), 0.6);
}

TEST(SvgMaster, CoverageFollowsTheShapeAndRefusesEmptyDrawings) {
    const auto master = SvgMaster::render(svg("<path d='M0 0H64L0 64Z'/>"));
    ASSERT_TRUE(master.has_value());
    const Coverage c = master->coverage(8, 8);
    EXPECT_GT(c.at(0, 0), 0.9f);          // inside the triangle
    EXPECT_LT(c.at(7, 7), 0.1f);          // outside it
    EXPECT_NEAR(c.at(3, 4), 0.5f, 0.1f);  // on the diagonal
    EXPECT_LT(master->detail(), 8.0);
    EXPECT_FALSE(SvgMaster::render(svg("")).has_value());
    EXPECT_FALSE(SvgMaster::render("not svg").has_value());
}

// Coloured line art: with dark ink only the outline is the picture, not its light fill; a
// silhouette counts every painted pixel.
TEST(SvgMaster, DarkInkKeepsTheOutlinesAndDropsTheFills) {
    const std::string art =
        svg("<rect x='8' y='8' width='48' height='48' fill='#ffd166' stroke='#191919' "
            "stroke-width='8'/>");
    struct Case {
        SvgMaster::Ink ink;
        float centre;  // coverage of the middle block, inside the fill
    };
    for (const Case c : {Case{SvgMaster::Ink::Alpha, 1.0f}, Case{SvgMaster::Ink::Dark, 0.0f}}) {
        const auto master = SvgMaster::render(art, 320, c.ink);
        ASSERT_TRUE(master.has_value());
        const Coverage cov = master->coverage(8, 8);
        EXPECT_NEAR(cov.at(4, 4), c.centre, 0.05f);
        EXPECT_NEAR(cov.at(0, 4), 1.0f, 0.05f);  // the outline, either way
    }
    // A drawing without anything dark draws nothing in dark ink.
    EXPECT_FALSE(SvgMaster::render(svg("<circle cx='32' cy='32' r='20' fill='#ffd166'/>"), 320,
                                   SvgMaster::Ink::Dark)
                     .has_value());
}

TEST(PictureNames, SubjectAndKindSayWhatIsShown) {
    const std::vector<std::pair<std::string, std::string>> same{
        {"game-icons-cat", "fluent-emoji-high-contrast-cat-face"},
        {"emojione-monotone-black-cat", "game-icons-cat"},
        {"game-icons-sitting-dog", "emojione-monotone-dog"},
        {"fluent-emoji-high-contrast-kitten", "game-icons-cat"},
        // The filled variants of the icon sets are the same things as their plain names.
        {"ph-cat-fill", "game-icons-cat"},
        {"tabler-bus-filled", "emojione-monotone-bus"},
        {"solar-cup-bold", "game-icons-cup"},
        {"pixelarticons-heart-solid", "game-icons-heart"},
        {"pixelarticons-bus-sharp", "emojione-monotone-bus"},
        // Numbered drawings and drawn sizes are one thing; a family before it is no part of it.
        {"hugeicons-chair-02", "game-icons-chair"},
        {"fluent-animal-cat-24-filled", "game-icons-cat"},
        {"fluent-vehicle-bus-24-filled", "emojione-monotone-bus"},
        {"streamline-ultimate-fruit-banana-bold", "emojione-monotone-banana"},
        {"streamline-plump-dog-1-solid", "game-icons-dog"},
    };
    for (const auto& [a, b] : same) {
        EXPECT_EQ(subjectOf(a), subjectOf(b)) << a << " / " << b;
    }
    EXPECT_NE(subjectOf("game-icons-teddy-bear"), subjectOf("game-icons-bear"));
    // Every smiley is a face, every hand a hand, an animal in a mood that animal.
    EXPECT_EQ(subjectOf("emojione-monotone-grinning-face"), "face");
    EXPECT_EQ(subjectOf("fluent-emoji-high-contrast-pouting-face"), "face");
    EXPECT_EQ(subjectOf("fluent-emoji-high-contrast-victory-hand"), "hand");
    EXPECT_EQ(subjectOf("fluent-emoji-high-contrast-weary-cat"), "cat");
    EXPECT_EQ(subjectOf("emojione-monotone-first-quarter-moon"), subjectOf("game-icons-moon"));
    EXPECT_EQ(subjectOf("fluent-emoji-high-contrast-cloud-with-snow"), "cloud");
    EXPECT_EQ(subjectOf("mdi-emoticon-cool"), subjectOf("emojione-monotone-smiling-face"));
    EXPECT_EQ(subjectOf("fluent-emoji-high-contrast-hourglass-done"),
              subjectOf("fluent-emoji-high-contrast-hourglass-not-done"));
    // A figure at a sport is a figure, by what the reviewer saw as much as by the name.
    for (const auto& [name, seen] : std::vector<std::pair<std::string, std::string>>{
             {"solar-hiking-bold", "hiker"},
             {"game-icons-skier", "skier"},
             {"game-icons-cycling", "cyclist"},
             {"mdi-run", "running person"},
             {"emojione-monotone-grinning-face", ""}}) {
        EXPECT_TRUE(showsFaceOrFigure(name, seen)) << name << " / " << seen;
    }
    EXPECT_FALSE(showsFaceOrFigure("game-icons-teapot", "teapot"));
    EXPECT_FALSE(showsFaceOrFigure("fa6-solid-chess-knight", "chess knight"));
    // What reviewers saw is one thing however it is spelt.
    EXPECT_EQ(seenThing("flip-flops"), seenThing("flip flop"));
    EXPECT_EQ(seenThing("Paw Prints"), "paw print");
    EXPECT_EQ(seenKind("flip-flops"), seenKind("flip flop"));
    EXPECT_EQ(categoryOf("game-icons-cat"), "animal");
    EXPECT_EQ(categoryOf("fluent-emoji-high-contrast-cat-face"), "animal");
    EXPECT_EQ(categoryOf("fluent-animal-cat-24-filled"), "animal");
    EXPECT_EQ(categoryOf("hugeicons-camel"), "animal");
    EXPECT_EQ(categoryOf("emojione-monotone-grinning-face"), "face");
    EXPECT_EQ(categoryOf("game-icons-teapot"), "home");
    // The head noun decides: jaws and breath are no kind anyone names at a glance.
    EXPECT_EQ(categoryOf("game-icons-shark-jaws"), "");
    EXPECT_EQ(categoryOf("game-icons-dragon-breath"), "");
}

TEST(Presolve, CountsTheFillingsLeftToThePlayer) {
    // A 3x3 cross: with every clue, open blocks follow from the rest.
    Grid cross(3, 3);
    cross.bits = {0, 1, 0, 1, 1, 1, 0, 1, 0};
    EXPECT_EQ(openFillings(cross, {4}), 1);
    EXPECT_EQ(openFillings(cross, {1, 3}), 1);
    // Two blocks, one black: the clues read 1 either way.
    Grid twins(2, 1);
    twins.bits = {1, 0};
    EXPECT_EQ(openFillings(twins, {0, 1}), 2);
    EXPECT_EQ(cluesAround(cross, {0}), (std::vector<int>{0, 1, 3, 4}));
}

// With a review, only reviewed pictures are used, each from the board size it was seen to read
// on: on a board too small for every reviewed picture the level stays unfilled rather than take
// an unreviewed one.
TEST(SourceSelection, ReviewedPicturesOnlyFromTheirSide) {
    const std::vector<SourcePicture> pictures{
        {"fluent-emoji-high-contrast-house", "fluent-emoji-high-contrast", houseSvg()},
        {"fluent-emoji-high-contrast-crab", "fluent-emoji-high-contrast", crabSvg()},
    };
    const std::vector<std::optional<SvgMaster>> masters = renderAll(pictures);
    ASSERT_EQ(masters.size(), pictures.size());
    struct Case {
        std::string size;
        std::map<std::string, Reviewed> reviewed;
        std::string expected;  // "" when the level stays unfilled
    };
    const std::string house = pictures[0].name;
    const std::string crab = pictures[1].name;
    const std::vector<Case> cases{
        {"12x12", {{crab, {12, "crab"}}}, crab},
        {"12x12", {{house, {12, "house"}}}, house},
        {"12x12", {{house, {15, "house"}}, {crab, {12, "crab"}}}, crab},
        {"12x12", {{house, {15, "house"}}}, ""},
        {"15x15", {{house, {15, "house"}}}, house},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size + " " + std::to_string(c.reviewed.size()) + " " + c.expected);
        const auto plan = parsePlan("3 3 " + c.size + " grade=3\n", nullptr);
        ASSERT_TRUE(plan.has_value());
        SourceOptions options;
        options.reviewed = c.reviewed;
        const SourceBuildResult result = buildSourceSet(pictures, masters, *plan, {}, options);
        if (c.expected.empty()) {
            EXPECT_TRUE(result.levels.empty());
            EXPECT_EQ(result.unfilled, std::vector<int>{3});
        } else {
            ASSERT_EQ(result.levels.size(), 1u);
            EXPECT_EQ(result.levels[0].name, c.expected);
        }
    }
}

TEST(SourceSelection, AWhatIfLevelLeftWithAMildPictureIsMadeUpForLater) {
    // The house reads from 12 blocks and never needs a what-if step; the crab reads from 15 only.
    const std::vector<SourcePicture> pictures{
        {"fluent-emoji-high-contrast-house", "fluent-emoji-high-contrast", houseSvg()},
        {"fluent-emoji-high-contrast-crab", "fluent-emoji-high-contrast", crabSvg()},
    };
    const std::vector<std::optional<SvgMaster>> masters = renderAll(pictures);
    ASSERT_EQ(masters.size(), pictures.size());
    const auto plan = parsePlan("3 3 12x12 mix=0/0/100\n4 4 15x15 mix=0/100/0\n", nullptr);
    ASSERT_TRUE(plan.has_value());
    SourceOptions options;
    options.reviewed = {{pictures[0].name, {12, "house"}}, {pictures[1].name, {15, "crab"}}};
    options.mild = {pictures[0].name};
    const SourceBuildResult result = buildSourceSet(pictures, masters, *plan, {}, options);
    ASSERT_EQ(result.levels.size(), 2u);
    EXPECT_EQ(result.levels[0].name, pictures[0].name);
    EXPECT_EQ(result.levels[0].difficulty, (Difficulty{2, false}));
    EXPECT_EQ(result.levels[1].name, pictures[1].name);
    EXPECT_EQ(result.levels[1].difficulty, (Difficulty{3, true}));
}

// The reviewed sets hold fewer subjects than there are levels: when nothing new is left, a
// subject comes again in another set's drawing, never before 150 levels have passed.
TEST(SourceSelection, ASubjectComesAgainOnlyFarFromItsFirstTime) {
    const std::vector<SourcePicture> pictures{
        {"game-icons-cat", "game-icons", houseSvg()},
        {"fluent-emoji-high-contrast-cat-face", "fluent-emoji-high-contrast", crabSvg()},
    };
    const std::vector<std::optional<SvgMaster>> masters = renderAll(pictures);
    ASSERT_EQ(masters.size(), pictures.size());
    ASSERT_EQ(subjectOf(pictures[0].name), subjectOf(pictures[1].name));
    const auto plan = parsePlan("3 200 12x12 grade=3\n", nullptr);
    ASSERT_TRUE(plan.has_value());
    SourceOptions options;
    options.reviewed = {{pictures[0].name, {12, "cat"}}, {pictures[1].name, {12, "cat"}}};
    const SourceBuildResult result = buildSourceSet(pictures, masters, *plan, {}, options);
    ASSERT_EQ(result.levels.size(), 2u);
    EXPECT_EQ(result.levels[0].level, 3);
    EXPECT_EQ(result.levels[1].level, 153);
    EXPECT_NE(result.levels[0].name, result.levels[1].name);
    EXPECT_EQ(result.unfilled.size(), 196u);
}

TEST(SourceSelection, ReadsTheReviewedList) {
    std::string error;
    const auto reviewed = parseReviewed(
        "# seen on review\nfluent-emoji-high-contrast-horse 10  # horse\n\n"
        "game-icons-owl 18 snowy owl\n",
        &error);
    ASSERT_TRUE(reviewed.has_value()) << error;
    EXPECT_EQ(*reviewed,
              (std::map<std::string, Reviewed>{{"fluent-emoji-high-contrast-horse", {10, ""}},
                                               {"game-icons-owl", {18, "snowy owl"}}}));
    for (const std::string bad :
         {"game-icons-owl\n", "game-icons-owl x\n", "game-icons-owl 0\n", "a 10\nb 12\na 15\n"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parseReviewed(bad, &error).has_value());
        EXPECT_NE(error.find("line "), std::string::npos);
    }
}

}  // namespace
}  // namespace picturegen
