/*
 * Checks text labels made from system fonts and from character-map images by their point size,
 * glyph coverage and the quads they emit. Size, texture and text image are read straight off a
 * label, while tests that look at quads first run a scene, add the label to it and then draw one
 * frame. Measured text depends on the installed fonts, so those tests compare ranges and ratios.
 * The atlas tests write small images in SetUp and can therefore expect exact numbers.
 */
#include "engine/drawing/Label.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/drawing/LabelAtlas.h"
#include "engine/nodes/Scene.h"
#include "tests/engine/drawing/DrawingFixture.h"

namespace engine {
namespace {

constexpr const char* kFont = "HelveticaNeue-Light";

class LabelTest : public test::DrawingTest {};

TEST_F(LabelTest, SizeIsKnownWithoutAGpuAndFollowsTheText) {
    Label* label = Label::createWithSystemFont("Level 12", kFont, 36);
    ASSERT_NE(label, nullptr);
    const Size one = label->getContentSize();
    EXPECT_GT(one.width, 60);
    EXPECT_GT(one.height, 30);
    EXPECT_LT(one.height, 60);
    label->setString("Level 12 of 1138");
    // The new text has 16 characters against 8, so even with letters of uneven width it is well
    // over half as wide again.
    EXPECT_GT(label->getContentSize().width, one.width * 1.5f);
    // Both texts fit on one line, so the height must not move with the length or with the letters
    // used.
    EXPECT_FLOAT_EQ(label->getContentSize().height, one.height);
    label->setString("");
    EXPECT_EQ(label->getContentSize(), Size());
    // Empty text leaves no texture at all, so code that reads getTexture() has to expect null.
    EXPECT_EQ(label->getTexture(), nullptr);
}

TEST_F(LabelTest, WrapsInsideItsWidthEvenInsideLongWords) {
    const std::string word = "incomprehensibilities";
    Label* line = Label::createWithSystemFont(word, kFont, 32);
    // The box is 100 wide, and a height of 0 leaves it open, so the label grows by as many lines
    // as the word needs.
    Label* wrapped = Label::createWithSystemFont(word, kFont, 32, Size(100, 0));
    EXPECT_EQ(wrapped->getContentSize().width, 100);
    // One word wider than the box still breaks, into several lines.
    EXPECT_GT(wrapped->getContentSize().height, line->getContentSize().height * 2.5f);
    // A fixed height is the box whatever the text.
    wrapped->setDimensions(100, 40);
    EXPECT_EQ(wrapped->getContentSize(), Size(100, 40));
}

TEST_F(LabelTest, ChineseTextFindsAFontWithItsGlyphs) {
    Label* label = Label::createWithSystemFont("关卡提示", kFont, 32);
    ASSERT_NE(label->getTexture(), nullptr);
    // Four full-width characters of about one em each, and real ink (no empty boxes).
    EXPECT_GT(label->getContentSize().width, 4 * 32 * 0.8f);
    std::size_t inked = 0;
    const Image text = label->getTextImage();
    // Pixels are four bytes with coverage in the last, so the loop reads bytes 3, 7, 11 and so on.
    // A pixel counts as inked above 128, about half covered.
    for (std::size_t i = 3; i < text.getPixels().size(); i += 4) {
        inked += text.getPixels()[i] > 128;
    }
    EXPECT_GT(inked, 200u);
}

// Total coverage of a label's glyphs.
long ink(const Label* label) {
    long sum = 0;
    const Image text = label->getTextImage();
    const auto& pixels = text.getPixels();
    // Only the coverage byte is summed, so the colour of the text has no part in the result.
    for (std::size_t i = 3; i < pixels.size(); i += 4) {
        sum += pixels[i];
    }
    return sum;
}

TEST_F(LabelTest, TheFaceAfterTheDashPicksTheWeight) {
    // All three labels share text and point size, so the sums differ only by how thick the strokes
    // are.
    const long light = ink(Label::createWithSystemFont("Level 12", "HelveticaNeue-Light", 36));
    const long regular = ink(Label::createWithSystemFont("Level 12", "HelveticaNeue", 36));
    const long bold = ink(Label::createWithSystemFont("Level 12", "HelveticaNeue-Bold", 36));
    EXPECT_LT(light, regular) << "no light sans face: fonts-dejavu-extra provides one";
    EXPECT_LT(regular, bold);
}

TEST_F(LabelTest, AnUnknownFontFallsBackToTheDefaultFace) {
    Label* known = Label::createWithSystemFont("Hint", "sans-serif", 32);
    Label* unknown = Label::createWithSystemFont("Hint", "NoSuchFamily-Bold", 32);
    ASSERT_NE(unknown, nullptr);
    // Only a lower bound is checked, because the fallback face need not have the same widths as
    // the known one. A label that came out empty or nearly so would fail.
    EXPECT_GT(unknown->getContentSize().width, known->getContentSize().width * 0.8f);
}

TEST_F(LabelTest, DrawsWithTheTextColourTimesTheNodeTint) {
    Scene* scene = Scene::create();
    driver_.run(scene);
    Label* label = Label::createWithSystemFont("Go", kFont, 20);
    label->setTextColor(Color4B(240, 240, 240, 255));
    label->setColor(Color3B(255, 0, 128));
    label->setOpacity(51);
    scene->addChild(label);
    const std::vector<Quad> quads = drawFrame().quads();
    ASSERT_EQ(quads.size(), 1u);
    // Each text channel is multiplied by the tint over 255: red 240 * 255 / 255 = 240, green 240 *
    // 0 = 0, blue 240 * 128 / 255 = 120. Alpha is 255 * 51 / 255 = 51.
    EXPECT_EQ(quads[0].tl.color, Color4B(240, 0, 120, 51));
}

// At content scale 2 the text is rasterised at twice the pixels and keeps its point size.
class TwiceScaleLabelTest : public test::DrawingTest {
protected:
    TwiceScaleLabelTest() : DrawingTest(2) {}
};

TEST_F(TwiceScaleLabelTest, PointSizeMatchesTheSingleScale) {
    Label* label = Label::createWithSystemFont("Level 12", kFont, 36);
    const Size twice = label->getContentSize();
    // The texture rect is in pixels and the content size in points, so at scale 2 the first is
    // double the second, give or take one pixel of rounding.
    EXPECT_NEAR(label->getTextureRect().size.width, twice.width * 2, 1);
    // `twice` is a copy taken at scale 2, so changing the factor now affects only the label
    // created next.
    driver_.director().setContentScaleFactor(1);
    Label* once = Label::createWithSystemFont("Level 12", kFont, 36);
    EXPECT_NEAR(twice.width, once->getContentSize().width, 3);
    EXPECT_NEAR(twice.height, once->getContentSize().height, 2);
}

class LabelAtlasTest : public test::DrawingTest {
protected:
    void SetUp() override {
        // Ten 4 x 6 digit cells side by side, and a two-row map.
        writeImage("digits.png", test::gradientImage(40, 6));
        // Ten 2 x 4 cells in one row, used when the map is replaced.
        writeImage("small.png", test::gradientImage(20, 4));
        writeImage("rows.png", test::gradientImage(20, 12));
    }
};

TEST_F(LabelAtlasTest, EachCharacterTakesOneCell) {
    // '0' names the character in the first cell, so a character's cell is its distance from '0'.
    LabelAtlas* label = LabelAtlas::create("307", "digits.png", 4, 6, '0');
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getContentSize(), Size(12, 6));
    Scene* scene = Scene::create();
    driver_.run(scene);
    // With the anchor at the corner and the label at the origin, quad positions are plain offsets
    // inside the label.
    label->setAnchorPoint(Vec2());
    scene->addChild(label);
    const std::vector<Quad> quads = drawFrame().quads();
    ASSERT_EQ(quads.size(), 3u);
    // "3" is the fourth cell; "7" the eighth; placed one cell apart.
    EXPECT_FLOAT_EQ(quads[0].tl.u * 40, 12);
    EXPECT_FLOAT_EQ(quads[1].tl.u * 40, 0);
    // u times the 40-pixel image width gives pixels: 7 cells * 4 = 28.
    EXPECT_FLOAT_EQ(quads[2].tl.u * 40, 28);
    EXPECT_EQ(quads[2].bl.position, Vec2(8, 0));
}

TEST_F(LabelAtlasTest, CellsRunOnToTheNextRowAndUnknownCharactersStayBlank) {
    LabelAtlas* label = LabelAtlas::create("7x", "rows.png", 4, 6, '0');
    Scene* scene = Scene::create();
    driver_.run(scene);
    scene->addChild(label);
    const std::vector<Quad> quads = drawFrame().quads();
    ASSERT_EQ(quads.size(), 1u);  // 'x' is past the map
    // The image holds 20 / 4 = 5 cells a row, so cell 7 is column 2 of the second row: 2 * 4 = 8
    // across and 1 * 6 = 6 down.
    EXPECT_FLOAT_EQ(quads[0].tl.u * 20, 8);
    EXPECT_FLOAT_EQ(quads[0].tl.v * 12, 6);
    // The blank character draws nothing but still takes its cell: 2 * 4 = 8.
    EXPECT_EQ(label->getContentSize(), Size(8, 6));
}

TEST_F(LabelAtlasTest, TheMapCanBeReplacedAtRunTime) {
    LabelAtlas* label = LabelAtlas::create("42", "digits.png", 4, 6, '0');
    ASSERT_TRUE(label->setCharMap("small.png", 2, 4, '0'));
    // The text stays "42" and is measured again with the new cells: 2 characters * 2 = 4 wide, 4
    // high.
    EXPECT_EQ(label->getContentSize(), Size(4, 4));
    EXPECT_EQ(label->getItemWidth(), 2);
    // A missing map keeps the current one.
    EXPECT_FALSE(label->setCharMap("absent.png", 4, 6, '0'));
    EXPECT_EQ(label->getContentSize(), Size(4, 4));
    // A zero cell width is refused even though the image exists, and the call reports it by
    // returning false.
    EXPECT_FALSE(label->setCharMap("digits.png", 0, 6, '0'));
    EXPECT_EQ(LabelAtlas::create("1", "absent.png", 4, 6, '0'), nullptr);
}

}  // namespace
}  // namespace engine
