/*
 * Checks pictures from three sides: PNG data loaded into and saved from `Image`, files turned into
 * shared textures by `TextureCache`, and text drawn by `rasterizeText`. Images hold four bytes per
 * pixel and record whether the colours are already multiplied by alpha, which loading does and
 * encoding undoes. The text tests look at pixels rather than layout values: they search for ink by
 * its alpha, or compare whole pictures. The texture test changes process-wide singletons and a
 * temporary directory, and puts them back at its end.
 */
#include "engine/render/Image.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/render/TextRasterizer.h"
#include "engine/render/TextureCache.h"
#include "engine/storage/FileUtils.h"
#include "tests/support/HeadlessDriver.h"

namespace engine {
namespace {

TEST(ImageTest, PngRoundTripKeepsColoursAndPremultipliesOnLoad) {
    // Straight alpha: opaque red, half-transparent white, fully transparent green.
    const Image straight(3, 1, {255, 0, 0, 255, 255, 255, 255, 128, 0, 255, 0, 0}, false);
    const std::string png = straight.encodePng();
    ASSERT_FALSE(png.empty());
    Image loaded;
    ASSERT_TRUE(loaded.initWithData(png));
    EXPECT_TRUE(loaded.hasPremultipliedAlpha());
    // `pixelAt` packs red into the highest byte and alpha into the lowest, so opaque red reads ff
    // 00 00 ff.
    EXPECT_EQ(loaded.pixelAt(0, 0), 0xff0000ffu);
    // White at alpha 128 becomes 255 x 128 / 255 = 128, or 0x80, in each colour channel.
    EXPECT_EQ(loaded.pixelAt(1, 0), 0x80808080u);
    // Alpha 0 wipes out the green, and no later encoding can bring it back.
    EXPECT_EQ(loaded.pixelAt(2, 0), 0x00000000u);
    // Encoding a premultiplied image gives back the straight colours.
    Image again;
    ASSERT_TRUE(again.initWithData(loaded.encodePng()));
    // The comparison is between two premultiplied pictures, not with `straight`, whose transparent
    // green is already lost. White survives because 128 x 255 / 128 gives 255 again.
    EXPECT_EQ(again.getPixels(), loaded.getPixels());
}

TEST(ImageTest, BadInputGivesAnEmptyImage) {
    Image image;
    EXPECT_FALSE(image.initWithData(""));
    // The signature is right but no valid chunk follows, so recognising the format must not be
    // enough to succeed.
    EXPECT_FALSE(image.initWithData("\x89PNG\r\n\x1a\n truncated"));
    EXPECT_TRUE(image.isEmpty());
    EXPECT_FALSE(image.initWithFile("/nonexistent/picture.png"));
    // The failed loads left no pixels, and encoding such an image gives an empty string rather
    // than a PNG of no size. The constructor case that follows passes 10 bytes where 4 x 4 pixels
    // need 64.
    EXPECT_TRUE(image.encodePng().empty());
    // Pixel data of the wrong length is refused rather than read past its end.
    EXPECT_TRUE(Image(4, 4, std::vector<std::uint8_t>(10), false).isEmpty());
}

TEST(TextureCacheTest, OneTexturePerFileAndNullForMissingOnes) {
    test::HeadlessDriver driver;
    // The process id keeps test processes that run at the same time out of each other's directory.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("vantorelle-texcache-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(Image(8, 4, std::vector<std::uint8_t>(8 * 4 * 4, 255), false)
                    .savePng((dir / "a.png").string()));
    // The cache is asked for a bare name, so the file is found through this search path.
    FileUtils::getInstance()->setSearchPaths({dir.string()});
    TextureCache& cache = TextureCache::getInstance();
    Texture* texture = cache.addImage("a.png");
    ASSERT_NE(texture, nullptr);
    // The same pointer, not merely an equal picture: the second request must reuse the first
    // texture.
    EXPECT_EQ(cache.addImage("a.png"), texture);
    EXPECT_EQ(texture->getContentSize(), Size(8, 4));
    // Content size is worked out when asked for, so a texture loaded earlier follows the new
    // factor: 8 x 4 pixels at 2 pixels per point become 4 x 2.
    driver.director().setContentScaleFactor(2);
    EXPECT_EQ(texture->getContentSize(), Size(4, 2));
    EXPECT_EQ(cache.addImage("missing.png"), nullptr);
    // The cache and `FileUtils` outlive this test, so its texture and search path must go before
    // other tests use them.
    cache.removeAllTextures();
    FileUtils::destroyInstance();
    std::filesystem::remove_all(dir);
}

// Ink columns of a rasterised line: where the first and last inked pixels are.
std::pair<int, int> inkSpan(const Image& image) {
    // With no ink these starting values come back unchanged, so `first` is then greater than
    // `last`.
    int first = image.getWidth(), last = -1;
    for (int y = 0; y < image.getHeight(); ++y) {
        for (int x = 0; x < image.getWidth(); ++x) {
            // The low byte is alpha. The threshold leaves out the faint edge pixels of smoothed
            // glyphs.
            if ((image.pixelAt(x, y) & 0xff) > 64) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    }
    return {first, last};
}

// Labels take their size from the measure and their pixels later: the two must agree.
TEST(TextRasterizerTest, TheMeasureIsTheSizeOfThePicture) {
    struct Case {
        const char* text;
        const char* font;
        float size, width, height;
    };
    const Case cases[] = {
        {"1138", "HelveticaNeue", 40, 0, 0},
        {"00:01:15", "HelveticaNeue-Light", 22, 0, 0},
        {"A longer text that wraps inside its box", "sans-serif", 32, 200, 0},
        {"Boxed", "sans-serif", 20, 120, 90},
        {"关卡提示", "sans-serif", 32, 0, 0},
        {"two\nlines", "HelveticaNeue-Bold", 28, 0, 0},
        {"", "sans-serif", 20, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TextStyle style;
        style.fontName = c.font;
        style.fontSize = c.size;
        style.width = c.width;
        style.height = c.height;
        const Image image = rasterizeText(c.text, style);
        // Exact equality with whole pixel counts: a measure that kept a fraction, such as 88.4 for
        // a picture 89 wide, would fail here.
        EXPECT_EQ(measureText(c.text, style),
                  Size(float(image.getWidth()), float(image.getHeight())));
    }
}

TEST(TextRasterizerTest, AlignsInsideTheWrapWidth) {
    TextStyle style;
    style.fontName = "sans-serif";
    style.fontSize = 20;
    style.width = 300;
    // Holds `style` by reference and changes only its alignment, so the three spans differ for no
    // other reason.
    const auto span = [&style](TextAlignment alignment) {
        style.alignment = alignment;
        return inkSpan(rasterizeText("Hint", style));
    };
    const auto left = span(TextAlignment::Left);
    const auto centre = span(TextAlignment::Center);
    const auto right = span(TextAlignment::Right);
    // The margins leave room for the blank space beside a glyph. In a picture 300 wide the middle
    // of the centred ink should lie near 150.
    EXPECT_LT(left.first, 5);
    EXPECT_GT(right.second, 290);
    EXPECT_NEAR((centre.first + centre.second) / 2.0, 150, 4);
}

TEST(TextRasterizerTest, ABoxTallerThanTheTextPlacesItVertically) {
    TextStyle style;
    style.fontName = "sans-serif";
    style.fontSize = 20;
    style.height = 100;
    // The same search as `inkSpan`, but for rows, with row 0 at the top of the picture.
    auto inkRows = [](const Image& image) {
        int top = image.getHeight(), bottom = -1;
        for (int y = 0; y < image.getHeight(); ++y) {
            for (int x = 0; x < image.getWidth(); ++x) {
                if ((image.pixelAt(x, y) & 0xff) > 64) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        return std::pair<int, int>(top, bottom);
    };
    style.verticalAlignment = VerticalTextAlignment::Top;
    const Image top = rasterizeText("Hint", style);
    // The picture takes the height of the box, not of the 20-unit text, which leaves blank rows
    // for the vertical alignment to share out.
    EXPECT_EQ(top.getHeight(), 100);
    EXPECT_LT(inkRows(top).first, 15);
    style.verticalAlignment = VerticalTextAlignment::Bottom;
    EXPECT_GT(inkRows(rasterizeText("Hint", style)).second, 80);
    EXPECT_TRUE(rasterizeText("", style).isEmpty());
}

// Digits inside Chinese text are drawn in the CJK face, as the ideographs around them; alone
// they keep the face the label asks for.
TEST(TextRasterizerTest, DigitsInChineseTextTakeTheChineseFace) {
    TextStyle asked;
    asked.fontName = "HelveticaNeue-Light";
    asked.fontSize = 36;
    // Copied after the size is set, so the two styles differ in the font name alone.
    TextStyle cjk = asked;
    cjk.fontName = "Noto Sans CJK SC-Light";
    EXPECT_EQ(rasterizeText("第12关", asked).getPixels(), rasterizeText("第12关", cjk).getPixels());
    // Guards the check above: if both names led to the same face, mixed text would match without
    // any switch of font.
    EXPECT_NE(rasterizeText("12", asked).getPixels(), rasterizeText("12", cjk).getPixels());
}

}  // namespace
}  // namespace engine
