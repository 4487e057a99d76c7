// Rendering real glyphs of the installed fonts, and the determinism of a whole picture set.
#include <gtest/gtest.h>

#include "Assign.h"
#include "FontSet.h"
#include "GlyphRaster.h"
#include "PictureFile.h"
#include "Threshold.h"

namespace picturegen {
namespace {

class GlyphRender : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        fonts_ = FontSet::open(&error).release();
        ASSERT_NE(fonts_, nullptr) << error;
    }
    static void TearDownTestSuite() {
        delete fonts_;
        fonts_ = nullptr;
    }
    static ThresholdResult picture(const std::string& name, int w, int h) {
        const GlyphRef* glyph = fonts_->find(name);
        EXPECT_NE(glyph, nullptr) << name;
        if (glyph == nullptr) {
            return {};
        }
        auto coverage = renderCoverage(fonts_->face(glyph->font), glyph->glyphIndex, w, h);
        EXPECT_TRUE(coverage.has_value()) << name;
        return coverage ? thresholdCoverage(*coverage) : ThresholdResult{};
    }
    static FontSet* fonts_;
};

FontSet* GlyphRender::fonts_ = nullptr;

TEST_F(GlyphRender, OutlinedSquareBecomesARingCentredOnTheBoard) {
    // The empty check box: one square stroke, so one black ring around one hole.
    const ThresholdResult r = picture("material-check_box_outline_blank", 13, 13);
    ASSERT_EQ(r.verdict, Verdict::Ok);
    const Grid& g = r.rendering.grid;
    const Topology t = topology(g, 1);
    EXPECT_EQ(t.blackComponents, 1);
    EXPECT_EQ(t.holes, 1);
    // Centred with the aspect ratio kept: the picture is its own mirror image both ways.
    for (int y = 0; y < g.height; ++y) {
        for (int x = 0; x < g.width; ++x) {
            EXPECT_EQ(g.at(x, y), g.at(g.width - 1 - x, y)) << x << "," << y;
            EXPECT_EQ(g.at(x, y), g.at(x, g.height - 1 - y)) << x << "," << y;
        }
    }
    EXPECT_TRUE(g.at(6, 1) || g.at(6, 0));  // the top stroke
    EXPECT_FALSE(g.at(6, 6));               // the inside
}

TEST_F(GlyphRender, TallGlyphKeepsItsAspectOnASquareBoard) {
    // A bold capital I is much taller than wide: fitted to a square it must stay narrow.
    const ThresholdResult r = picture("dejavu-bold-I", 12, 12);
    const Grid& g = r.rendering.grid;
    int minX = g.width;
    int maxX = -1;
    for (int y = 0; y < g.height; ++y) {
        for (int x = 0; x < g.width; ++x) {
            if (g.at(x, y)) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
        }
    }
    ASSERT_GE(maxX, minX);
    EXPECT_LE(maxX - minX + 1, 5);
    EXPECT_NEAR((minX + maxX) / 2.0, (g.width - 1) / 2.0, 1.0);
}

TEST_F(GlyphRender, FilledDiscIsRefusedAsABlot) {
    EXPECT_EQ(picture("material-circle", 12, 12).verdict, Verdict::Blob);
}

TEST_F(GlyphRender, PictureSetIsTheSameOnEveryRunAndThreadCount) {
    const auto plan = parsePlan("1 6 10x10 10x12\n7 9 12x12\n", nullptr);
    ASSERT_TRUE(plan.has_value());
    // One font keeps the test quick; the other two go through the same code.
    const Exclusions others = parseExclusions("material-* dejavu*");
    auto render = [&](int jobs) {
        std::string text;
        const BuildResult result = buildPictureSet(*fonts_, *plan, others, jobs);
        EXPECT_TRUE(result.error.empty()) << result.error;
        EXPECT_TRUE(result.unfilled.empty());
        for (const LevelPicture& lp : result.levels) {
            text += formatPictureLine(PictureLine{lp.name, lp.rendering.grid, {}}) + "\n";
        }
        return text;
    };
    const std::string once = render(1);
    EXPECT_EQ(once, render(1));
    EXPECT_EQ(once, render(3));
    EXPECT_EQ(std::count(once.begin(), once.end(), '\n'), 9);
}

TEST(FamilyWords, LeaveOutFontAndStyleWords) {
    EXPECT_EQ(familyWords("material-keyboard_arrow_left"),
              (std::vector<std::string>{"keyboard", "arrow"}));
    EXPECT_EQ(familyWords("fontawesome-arrow-circle-o-up"), (std::vector<std::string>{"arrow"}));
    EXPECT_EQ(familyWords("dejavu-bold-A"), (std::vector<std::string>{}));
    // Directions are all arrows.
    EXPECT_EQ(familyWords("material-north_east"), (std::vector<std::string>{"arrow"}));
}

}  // namespace
}  // namespace picturegen
