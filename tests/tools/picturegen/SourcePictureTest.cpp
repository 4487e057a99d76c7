// Silhouette drawings: rendering, fitting to a board, and what a picture's name says.
#include <gtest/gtest.h>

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

TEST(PictureNames, SubjectAndKindSayWhatIsShown) {
    const std::vector<std::pair<std::string, std::string>> same{
        {"game-icons-cat", "fluent-emoji-high-contrast-cat-face"},
        {"emojione-monotone-black-cat", "game-icons-cat"},
        {"game-icons-sitting-dog", "emojione-monotone-dog"},
        {"fluent-emoji-high-contrast-kitten", "game-icons-cat"},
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
    EXPECT_EQ(categoryOf("game-icons-cat"), "animal");
    EXPECT_EQ(categoryOf("fluent-emoji-high-contrast-cat-face"), "animal");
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

}  // namespace
}  // namespace picturegen
