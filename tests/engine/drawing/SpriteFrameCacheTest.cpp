/*
 * Loads sprite sheets from plist text and checks which frames the cache holds afterwards. The
 * tests write an image and a plist built by the sheet and frame helpers, load them, compare the
 * returned number of frames, and then look frames up by name. The cache is one shared instance, so
 * the expected counts hold only when no frames are left over from earlier loads. Damaged input,
 * from whole broken files to random single-byte edits, must cost frames rather than give wrong
 * ones. The last test calls the text parsers directly, without any sheet.
 */
#include "engine/drawing/SpriteFrameCache.h"

#include <gtest/gtest.h>

#include "engine/drawing/Sprite.h"
#include "tests/engine/drawing/DrawingFixture.h"

namespace engine {
namespace {

class SpriteFrameCacheTest : public test::DrawingTest {
protected:
    // A reference to the shared cache, not a copy, so Sprite lookups by frame name see what is
    // loaded through it.
    SpriteFrameCache& cache = SpriteFrameCache::getInstance();
};

TEST_F(SpriteFrameCacheTest, ReadsEveryFieldOfASheet) {
    writeImage("sheet.png", test::gradientImage(64, 32));
    writeFile("sheet.plist",
              sheet("sheet.png",
                    frame("plain.png", "{{0,0},{10,20}}", "{0,0}", false, "{10,20}") +
                        frame("trimmed.png", "{{10,0},{8,8}}", "{-1.5,2}", false, "{12,14}") +
                        frame("turned.png", "{{20,0},{30,10}}", "{0,0}", true, "{30,10}")));
    ASSERT_EQ(cache.addSpriteFramesWithFile("sheet.plist"), 3);

    const SpriteFrame* trimmed = cache.getSpriteFrameByName("trimmed.png");
    ASSERT_NE(trimmed, nullptr);
    EXPECT_EQ(trimmed->getRectInPixels(), Rect(10, 0, 8, 8));
    // The offset may be negative and fractional, and both must survive the parsing.
    EXPECT_EQ(trimmed->getOffsetInPixels(), Vec2(-1.5f, 2));
    EXPECT_EQ(trimmed->getOriginalSize(), Size(12, 14));
    EXPECT_FALSE(trimmed->isRotated());
    EXPECT_EQ(trimmed->getTexture()->getPixelsWide(), 64);

    const SpriteFrame* turned = cache.getSpriteFrameByName("turned.png");
    ASSERT_NE(turned, nullptr);
    EXPECT_TRUE(turned->isRotated());
    // The rect keeps the upright size of 30 x 10, although in the sheet the frame covers a region
    // 10 wide and 30 high. Code that needs the stored region has to swap the sides when
    // isRotated() is true.
    EXPECT_EQ(turned->getRectSize(), Size(30, 10));
}

TEST_F(SpriteFrameCacheTest, BadSheetsLoadNothingAndNeverStopTheProcess) {
    writeImage("sheet.png", test::gradientImage(16, 16));
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"not XML", "this is not a plist"},
        {"truncated", sheet("sheet.png", frame("a.png", "{{0,0},{4,4}}", "{0,0}", false, "{4,4}"))
                          .substr(0, 120)},
        {"no frames dictionary",
         "<plist><dict><key>metadata</key><dict><key>textureFileName</key>"
         "<string>sheet.png</string></dict></dict></plist>"},
        {"missing texture",
         sheet("nowhere.png", frame("a.png", "{{0,0},{4,4}}", "{0,0}", false, "{4,4}"))},
    };
    for (const Case& c : cases) {
        writeFile("bad.plist", c.bytes);
        EXPECT_EQ(cache.addSpriteFramesWithFile("bad.plist"), 0) << c.what;
        // The count is checked besides the return value, so a sheet that reported 0 but left a
        // frame behind would fail.
        EXPECT_EQ(cache.getSpriteFrameCount(), 0u) << c.what;
    }
    EXPECT_EQ(cache.addSpriteFramesWithFile("absent.plist"), 0);
    EXPECT_EQ(cache.getSpriteFrameByName("a.png"), nullptr);
    // A name the cache does not know gives a null sprite, so a failed sheet shows up here as null
    // too.
    EXPECT_EQ(Sprite::createWithSpriteFrameName("a.png"), nullptr);
}

TEST_F(SpriteFrameCacheTest, SkipsMalformedEntriesAndKeepsTheRest) {
    writeImage("sheet.png", test::gradientImage(16, 16));
    writeFile("sheet.plist",
              sheet("sheet.png",
                    frame("good.png", "{{0,0},{4,4}}", "{0,0}", false, "{4,4}") +
                        frame("garbled.png", "{{0,0},{four,4}}", "{0,0}", false, "{4,4}") +
                        frame("outside.png", "{{10,10},{8,8}}", "{0,0}", false, "{8,8}") +
                        // Rotated, its stored region is 12 wide and 4 high: past the right edge.
                        frame("turned-outside.png", "{{8,0},{4,12}}", "{0,0}", true, "{4,12}")));
    // One of four entries survives. "four" is no number, "outside.png" ends at 10 + 8 = 18 in a
    // 16-pixel image, and "turned-outside.png" ends at 8 + 12 = 20. Without swapping its sides the
    // last would end at 12 and seem to fit.
    EXPECT_EQ(cache.addSpriteFramesWithFile("sheet.plist"), 1);
    EXPECT_TRUE(cache.hasSpriteFrame("good.png"));
}

TEST_F(SpriteFrameCacheTest, MutatedSheetsNeverGiveAFrameOutsideItsTexture) {
    writeImage("sheet.png", test::gradientImage(32, 32));
    const std::string good =
        sheet("sheet.png", frame("a.png", "{{0,0},{16,16}}", "{1,-1}", false, "{18,18}") +
                               frame("b.png", "{{16,0},{8,16}}", "{0,0}", true, "{8,16}"));
    // A fixed seed gives the same 300 sheets on each run, so a failure can be repeated.
    std::uint32_t seed = 12345;
    // Steps a linear congruential generator. The unsigned arithmetic wraps around on overflow by
    // definition, which the generator relies on.
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    // These are characters that numbers, braces and tags are made of, so many edits leave text
    // that still parses but means something else.
    const std::string alphabet = "{},-0123456789.9<>/ae";
    for (int round = 0; round < 300; ++round) {
        std::string bytes = good;
        // Makes one to four edits. Each overwrites one byte, so the length stays the same, and two
        // edits may hit the same place.
        for (int edits = 1 + int(next() % 4); edits > 0; --edits) {
            const std::size_t at = next() % bytes.size();
            bytes[at] = alphabet[next() % alphabet.size()];
        }
        Texture* texture = TextureCache::getInstance().addImage("sheet.png");
        // Without this, a frame loaded in an earlier round would be checked as if the present
        // bytes had produced it.
        cache.removeSpriteFrames();
        cache.addSpriteFramesWithData(bytes, texture);
        for (const char* name : {"a.png", "b.png"}) {
            // An edit may well lose a frame, which is allowed. Only frames that did load have to
            // lie inside the texture.
            if (!cache.hasSpriteFrame(name)) {
                continue;
            }
            const SpriteFrame* f = cache.getSpriteFrameByName(name);
            const Rect r = f->getRectInPixels();
            // A rotated frame covers a region with width and height exchanged, so the bounds are
            // tested with the swapped sides.
            const float w = f->isRotated() ? r.size.height : r.size.width;
            const float h = f->isRotated() ? r.size.width : r.size.height;
            // The conditions are written so that a NaN fails them too, since any comparison with
            // NaN is false.
            EXPECT_TRUE(r.getMinX() >= 0 && r.getMinY() >= 0 && r.getMinX() + w <= 32 &&
                        r.getMinY() + h <= 32)
                << bytes;
        }
    }
}

TEST(SheetTextTest, ParsesPointsAndRectsStrictly) {
    Rect rect;
    EXPECT_TRUE(parseSheetRect("{{646,508},{96,96}}", rect));
    EXPECT_EQ(rect, Rect(646, 508, 96, 96));
    // Spaces after the commas, minus signs and fractions are all accepted.
    EXPECT_TRUE(parseSheetRect("{{-1.5, 2}, {3, 4.25}}", rect));
    EXPECT_EQ(rect, Rect(-1.5f, 2, 3, 4.25f));
    Vec2 point;
    EXPECT_TRUE(parseSheetPoint("{-0.5,-1.5}", point));
    EXPECT_EQ(point, Vec2(-0.5f, -1.5f));
    // None of these has the two pairs of numbers a rect needs: the second puts three numbers in
    // one brace, and the third has a size of only one number.
    for (const char* bad : {"", "{1,2,3}", "{{1,2},{3}}", "{a,b}", "{1;2}", "{nan,1}"}) {
        EXPECT_FALSE(parseSheetRect(bad, rect)) << bad;
    }
}

}  // namespace
}  // namespace engine
