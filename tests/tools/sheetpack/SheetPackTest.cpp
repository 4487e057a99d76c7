/*
 * Packs small generated pictures into a sheet, turns the sheet into plist text, parses that text
 * back and checks it against the texture and the source pictures. The parsing helpers are separate
 * from the packer, so a wrong field in the text shows up as a mismatch instead of being read back
 * the same wrong way. The base fixture gives a test its own temporary directory and keeps the
 * decoded pictures by name for pixel comparison. The SVG tests reuse that directory to check
 * rendering, the step the build runs before packing.
 */
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "Image.h"
#include "Sheet.h"
#include "SvgRender.h"

namespace {

namespace fs = std::filesystem;
using sheetpack::Image;
using sheetpack::Rect;

// A w x h picture, transparent except `content`, which holds a pattern unique to `seed`.
Image picture(int w, int h, Rect content, int seed) {
    // The loops below write only inside `content`, so the transparent rest relies on a new Image
    // starting out with alpha 0.
    Image image(w, h);
    for (int y = content.y; y < content.bottom(); ++y) {
        for (int x = content.x; x < content.right(); ++x) {
            std::uint8_t* p = image.pixel(x, y);
            // Red varies by column and seed and green by row, so a shifted or swapped copy fails a
            // byte comparison. The cast wraps modulo 256: seed 2 at x = 3 gives 80 + 21 = 101,
            // while seed 6 at x = 3 gives 261, stored as 5.
            p[0] = static_cast<std::uint8_t>(seed * 40 + x * 7);
            p[1] = static_cast<std::uint8_t>(y * 13);
            p[2] = static_cast<std::uint8_t>(seed);
            // Alpha stays within 128 to 255, so each content pixel counts as visible and must
            // survive trimming. At (10, 5) it is 128 + 15 = 143.
            p[3] = static_cast<std::uint8_t>(128 + (x + y) % 128);
        }
    }
    return image;
}

// `frame` is a place in the texture, while `sourceColorRect` is the kept part's place in the
// untrimmed picture. Fields that can't be read keep their zeros, which makes the later comparisons
// fail.
struct ParsedFrame {
    Rect frame;
    Rect sourceColorRect;
    int sourceW = 0;
    int sourceH = 0;
    double offsetX = 0;
    double offsetY = 0;
};

// Reads "{{x,y},{w,h}}", "{x,y}" or "{w,h}" by pulling out the numbers in order.
std::vector<double> numbers(const std::string& text) {
    // Punctuation becomes spaces in a copy, because stream extraction skips spaces:
    // "{{2,3},{20,10}}" yields 2, 3, 20, 10 with the nesting lost. Callers therefore have to check
    // how many numbers came back.
    std::string cleaned = text;
    for (char& c : cleaned) {
        if (c == '{' || c == '}' || c == ',') {
            c = ' ';
        }
    }
    std::istringstream in(cleaned);
    std::vector<double> out;
    // Extraction stops at the end or at the first token that isn't a number, so empty text gives
    // an empty list.
    for (double v; in >> v;) {
        out.push_back(v);
    }
    return out;
}

Rect rectOf(const std::string& text) {
    // A wrong count is recorded as a failure and yields an empty rectangle, so parsing goes on
    // without indexing past the list. ASSERT_EQ can't be used here, since it needs a function
    // returning void.
    const auto n = numbers(text);
    EXPECT_EQ(n.size(), 4u) << text;
    return n.size() == 4 ? Rect{int(n[0]), int(n[1]), int(n[2]), int(n[3])} : Rect{};
}

// The plist as the engine's frame cache sees it: frames by name and the texture size.
struct ParsedSheet {
    std::map<std::string, ParsedFrame> frames;
    int width = 0;
    int height = 0;
    std::string textureFileName;
    int format = 0;
};

// A plist dict is a flat run of alternating keys and values, so a key's value is the element right
// after it. The sibling is taken without a name because it may be a string, a number, a dict or a
// boolean tag. A missing key gives a null node, whose text and name read as empty.
pugi::xml_node valueFor(pugi::xml_node dict, const std::string& key) {
    for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key")) {
        if (k.text().as_string() == key) {
            return k.next_sibling();
        }
    }
    return {};
}

ParsedSheet parsePlist(const std::string& text) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(text.c_str()));
    ParsedSheet sheet;
    const pugi::xml_node root = doc.child("plist").child("dict");
    const pugi::xml_node frames = valueFor(root, "frames");
    // Stepping from key to key skips the dict between them, which belongs to the key before it.
    for (pugi::xml_node k = frames.child("key"); k; k = k.next_sibling("key")) {
        const pugi::xml_node d = k.next_sibling("dict");
        ParsedFrame f;
        f.frame = rectOf(valueFor(d, "frame").text().as_string());
        f.sourceColorRect = rectOf(valueFor(d, "sourceColorRect").text().as_string());
        const auto size = numbers(valueFor(d, "sourceSize").text().as_string());
        const auto offset = numbers(valueFor(d, "offset").text().as_string());
        // A plist boolean is an empty tag, so its value is the element's name and not its text.
        // The pixel comparison maps x to x and y to y, which holds only for frames that were not
        // rotated.
        EXPECT_EQ(std::string(valueFor(d, "rotated").name()), "false");
        if (size.size() == 2 && offset.size() == 2) {
            f.sourceW = int(size[0]);
            f.sourceH = int(size[1]);
            f.offsetX = offset[0];
            f.offsetY = offset[1];
        }
        // A repeated name would overwrite the earlier entry, leaving fewer frames than were
        // packed, which the frame count check then catches.
        sheet.frames[k.text().as_string()] = f;
    }
    const pugi::xml_node meta = valueFor(root, "metadata");
    const auto size = numbers(valueFor(meta, "size").text().as_string());
    if (size.size() == 2) {
        sheet.width = int(size[0]);
        sheet.height = int(size[1]);
    }
    sheet.textureFileName = valueFor(meta, "textureFileName").text().as_string();
    sheet.format = valueFor(meta, "format").text().as_int();
    return sheet;
}

// Gives each test an empty directory and removes it afterwards, so no test depends on files left
// by another.
class SheetPackTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the path, so different tests run at once in separate
        // processes don't delete each other's files.
        dir_ =
            fs::temp_directory_path() /
            ("sheetpack-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what a run that ended before TearDown may have left under the same name.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Writes the picture as a PNG and reads it back, as the build does between render and pack.
    sheetpack::SourceFrame viaFile(const std::string& name, const Image& image,
                                   bool untrimmed = false) {
        // `name` serves as file name, map key and frame name, so it must be unique within a test.
        // The decoded picture is the one kept and packed, so the later comparison is with exactly
        // what the packer received.
        const fs::path file = dir_ / name;
        sheetpack::writePng(file, image);
        sources_[name] = sheetpack::readPng(file);
        return {name, sources_[name], untrimmed};
    }

    fs::path dir_;
    std::map<std::string, Image> sources_;
};

TEST_F(SheetPackTest, FixtureFramesDoNotOverlapStayInBoundsAndKeepTheirPixels) {
    // One picture per trimming case: margins on all sides, no margin, content in a corner, a
    // single column at the right edge, a frame marked untrimmed and a picture with nothing
    // visible.
    std::vector<sheetpack::SourceFrame> input = {
        viaFile("centre.png", picture(40, 30, {10, 5, 20, 20}, 1)),
        viaFile("full.png", picture(16, 16, {0, 0, 16, 16}, 2)),
        viaFile("corner.png", picture(20, 20, {0, 0, 10, 10}, 3)),
        viaFile("edge.png", picture(12, 50, {11, 3, 1, 44}, 4)),
        viaFile("nine.png", picture(10, 10, {1, 1, 8, 8}, 5), true),
        viaFile("blank.png", Image(8, 8)),
    };
    const sheetpack::Sheet sheet = sheetpack::packSheet(input);
    const ParsedSheet parsed = parsePlist(sheetpack::sheetPlist(sheet, "fixture.png"));

    EXPECT_EQ(parsed.format, 2);
    EXPECT_EQ(parsed.textureFileName, "fixture.png");
    EXPECT_EQ(parsed.width, sheet.texture.width);
    EXPECT_EQ(parsed.height, sheet.texture.height);
    // Stops the test here if a frame was lost, since the lookups by name further down would throw.
    ASSERT_EQ(parsed.frames.size(), input.size());

    const Rect bounds{0, 0, parsed.width, parsed.height};
    for (const auto& [name, f] : parsed.frames) {
        SCOPED_TRACE(name);
        const Image& source = sources_.at(name);
        EXPECT_TRUE(bounds.contains(f.frame));
        EXPECT_EQ(f.sourceW, source.width);
        EXPECT_EQ(f.sourceH, source.height);
        EXPECT_EQ(f.frame.w, f.sourceColorRect.w);
        EXPECT_EQ(f.frame.h, f.sourceColorRect.h);
        // At least one transparent pixel between any two frames, whatever their extrusion.
        const Rect grown{f.frame.x - 1, f.frame.y - 1, f.frame.w + 2, f.frame.h + 2};
        // Both rectangles are grown by a pixel on each side, so the border reserved for one frame
        // may not enter the border of another.
        for (const auto& [other, g] : parsed.frames) {
            if (other != name) {
                EXPECT_FALSE(grown.intersects(
                    Rect{g.frame.x - 1, g.frame.y - 1, g.frame.w + 2, g.frame.h + 2}))
                    << "overlaps " << other;
            }
        }
        // The packed pixels are the source's, and nothing visible was cut away.
        for (int y = 0; y < source.height; ++y) {
            for (int x = 0; x < source.width; ++x) {
                const Rect p{x, y, 1, 1};
                const bool kept = f.sourceColorRect.contains(p);
                // Trimmed pixels need only alpha 0; their colour is not compared.
                if (!kept) {
                    ASSERT_EQ(source.alpha(x, y), 0)
                        << "visible pixel trimmed at " << x << "," << y;
                    continue;
                }
                const std::uint8_t* s = source.pixel(x, y);
                // Moves from source to texture coordinates by taking off the trimmed margin. In
                // centre.png, kept from (10, 5), source pixel (12, 9) lies 2 right and 4 down from
                // the frame's corner.
                const std::uint8_t* t = sheet.texture.pixel(f.frame.x + x - f.sourceColorRect.x,
                                                            f.frame.y + y - f.sourceColorRect.y);
                ASSERT_TRUE(std::equal(s, s + 4, t)) << "pixel " << x << "," << y;
            }
        }
    }
    // The trimmed frame shrinks to its content, the untrimmed one keeps its transparent border
    // around 8 x 8 content, and the blank one keeps a single pixel so that its rectangle is not
    // empty.
    EXPECT_EQ(parsed.frames.at("centre.png").sourceColorRect, (Rect{10, 5, 20, 20}));
    EXPECT_EQ(parsed.frames.at("nine.png").sourceColorRect, (Rect{0, 0, 10, 10}));
    EXPECT_EQ(parsed.frames.at("blank.png").sourceColorRect, (Rect{0, 0, 1, 1}));
}

TEST_F(SheetPackTest, OffsetPointsFromTheUntrimmedCentreWithYUp) {
    struct Case {
        const char* name;
        Rect content;
        double x;
        double y;
    };
    // The offset is the kept part's centre minus the picture's centre, (10, 10) here, with y
    // flipped. For top-left.png the kept centre is (5, 5), giving (-5, 5). For odd.png it is (1.5,
    // 10), giving (-8.5, 0), so halves must not be rounded away.
    const Case cases[] = {
        {"top-left.png", {0, 0, 10, 10}, -5, 5},
        {"bottom-right.png", {10, 10, 10, 10}, 5, -5},
        {"centred.png", {5, 5, 10, 10}, 0, 0},
        {"odd.png", {0, 0, 3, 20}, -8.5, 0},
    };
    std::vector<sheetpack::SourceFrame> input;
    int seed = 1;
    for (const Case& c : cases) {
        input.push_back(viaFile(c.name, picture(20, 20, c.content, seed++)));
    }
    const ParsedSheet parsed =
        parsePlist(sheetpack::sheetPlist(sheetpack::packSheet(input), "t.png"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ParsedFrame& f = parsed.frames.at(c.name);
        EXPECT_DOUBLE_EQ(f.offsetX, c.x);
        EXPECT_DOUBLE_EQ(f.offsetY, c.y);
    }
}

TEST_F(SheetPackTest, UntrimmedFramesAreExtrudedOthersKeepATransparentRing) {
    std::vector<sheetpack::SourceFrame> input = {
        viaFile("solid.png", picture(6, 6, {0, 0, 6, 6}, 1), true),
        viaFile("plain.png", picture(6, 6, {0, 0, 6, 6}, 2)),
    };
    const sheetpack::Sheet sheet = sheetpack::packSheet(input);
    for (const auto& f : sheet.frames) {
        const bool extruded = f.name == "solid.png";
        SCOPED_TRACE(f.name);
        for (int x = f.frame.x; x < f.frame.right(); ++x) {
            const std::uint8_t* edge = sheet.texture.pixel(x, f.frame.y);
            // Reads the row above the frame, so the packer must leave a border even between a
            // frame and the top of the texture.
            const std::uint8_t* above = sheet.texture.pixel(x, f.frame.y - 1);
            if (extruded) {
                EXPECT_TRUE(std::equal(edge, edge + 4, above));
            } else {
                EXPECT_EQ(above[3], 0);
            }
        }
        // The diagonal neighbour is checked apart from the row, because extruding only the four
        // sides would leave it transparent. The solid picture's corner has alpha 128, so the two
        // outcomes can't be confused.
        const std::uint8_t* corner = sheet.texture.pixel(f.frame.x - 1, f.frame.y - 1);
        EXPECT_EQ(corner[3], extruded ? sheet.texture.alpha(f.frame.x, f.frame.y) : 0);
    }
}

TEST_F(SheetPackTest, ManyFramesPackWithoutOverlapAndTheSameBytesEveryTime) {
    // The fixed seed makes the generator give the same sizes, from 1 to 90, on each run, so a
    // failure can be repeated.
    std::mt19937 random(7);
    std::vector<sheetpack::SourceFrame> input;
    for (int i = 0; i < 60; ++i) {
        const int w = 1 + static_cast<int>(random() % 90);
        const int h = 1 + static_cast<int>(random() % 90);
        input.push_back(
            {"f" + std::to_string(i) + ".png", picture(w, h, {0, 0, w, h}, i), i % 3 == 0});
    }
    // The same frames in the opposite order must give identical bytes, so the layout may not
    // depend on input order, even between frames of equal size.
    auto reversed = input;
    std::reverse(reversed.begin(), reversed.end());
    const sheetpack::Sheet a = sheetpack::packSheet(input);
    const sheetpack::Sheet b = sheetpack::packSheet(reversed);
    EXPECT_EQ(a.texture.rgba, b.texture.rgba);
    EXPECT_EQ(sheetpack::sheetPlist(a, "x.png"), sheetpack::sheetPlist(b, "x.png"));

    const Rect bounds{0, 0, a.texture.width, a.texture.height};
    for (std::size_t i = 0; i < a.frames.size(); ++i) {
        EXPECT_TRUE(bounds.contains(a.frames[i].frame));
        // Starting at i + 1 compares each pair once, 1770 pairs for 60 frames.
        for (std::size_t j = i + 1; j < a.frames.size(); ++j) {
            EXPECT_FALSE(a.frames[i].frame.intersects(a.frames[j].frame))
                << a.frames[i].name << " and " << a.frames[j].name;
        }
    }
}

TEST_F(SheetPackTest, RejectsWhatCannotMakeASheet) {
    EXPECT_THROW(sheetpack::packSheet({}), std::runtime_error);
    EXPECT_THROW(
        sheetpack::packSheet({{"a.png", Image(4, 4), false}, {"a.png", Image(4, 4), false}}),
        std::runtime_error);
    sheetpack::SheetOptions small;
    // With a limit of 64, a single 70 pixel wide frame can't fit however it is placed.
    small.maxSize = 64;
    EXPECT_THROW(
        sheetpack::packSheet({{"big.png", picture(70, 10, {0, 0, 70, 10}, 1), false}}, small),
        std::runtime_error);
    // Two 40 x 40 frames fit 64 x 64 only one at a time.
    EXPECT_THROW(sheetpack::packSheet({{"a.png", picture(40, 40, {0, 0, 40, 40}, 1), false},
                                       {"b.png", picture(40, 40, {0, 0, 40, 40}, 2), false}},
                                      small),
                 std::runtime_error);
}

class SvgRenderTest : public SheetPackTest {
protected:
    fs::path svg(const std::string& body, const std::string& size) {
        const fs::path file = dir_ / "test.svg";
        // The stream is a temporary, so the file is flushed and closed before the path is
        // returned. Each call overwrites the same file, so render one document before writing the
        // next.
        std::ofstream(file) << "<svg xmlns=\"http://www.w3.org/2000/svg\" " << size << ">" << body
                            << "</svg>";
        return file;
    }
};

TEST_F(SvgRenderTest, RendersPointsAtTheScaleInStraightAlpha) {
    const fs::path file =
        svg("<rect width=\"2\" height=\"3\" fill=\"#ff0000\"/>"
            "<rect x=\"2\" width=\"2\" height=\"3\" fill=\"#0000ff\" fill-opacity=\"0.5\"/>",
            "width=\"4\" height=\"3\" viewBox=\"0 0 4 3\"");
    const Image one = sheetpack::renderSvg(file, 1);
    const Image two = sheetpack::renderSvg(file, 2);
    EXPECT_EQ(one.width, 4);
    EXPECT_EQ(one.height, 3);
    EXPECT_EQ(two.width, 8);
    EXPECT_EQ(two.height, 6);
    // At scale 2 the red half covers columns 0 to 3 and the blue half 4 to 7, so both sampled
    // pixels lie away from edges where blending could change them.
    const std::uint8_t* red = two.pixel(1, 1);
    EXPECT_EQ((std::vector<int>{red[0], red[1], red[2], red[3]}),
              (std::vector<int>{255, 0, 0, 255}));
    const std::uint8_t* blue = two.pixel(6, 4);
    EXPECT_EQ(blue[2], 255);  // not darkened by premultiplication
    // Half of 255 is 127.5, so the tolerance accepts rounding either way.
    EXPECT_NEAR(blue[3], 128, 1);
}

TEST_F(SvgRenderTest, RefusesSizesThatAreNotWholePixelsAndBrokenDocuments) {
    EXPECT_THROW(sheetpack::renderSvg(svg("", "width=\"2.5\" height=\"3\""), 1),
                 std::runtime_error);
    // The size is judged after scaling: 2.5 x 3 is refused at scale 1 but becomes 5 x 6 at scale
    // 2.
    EXPECT_NO_THROW(sheetpack::renderSvg(svg("", "width=\"2.5\" height=\"3\""), 2));
    EXPECT_THROW(sheetpack::renderSvg(svg("<rect", "width=\"2\" height=\"2\""), 1),
                 std::runtime_error);
    EXPECT_THROW(sheetpack::renderSvg(dir_ / "missing.svg", 1), std::runtime_error);
}

}  // namespace
