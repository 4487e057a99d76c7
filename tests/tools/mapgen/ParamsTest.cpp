// The parameter file and the frame sizes read from the art.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/tools/mapgen/PageFixture.h"
#include "tools/mapgen/FrameSizes.h"
#include "tools/mapgen/Params.h"
#include "tools/mapgen/Random.h"

namespace vantorelle::mapgen::test {
namespace {

// Feeds texts to the parameter parser and to the SVG size reader, and checks the values they
// return or the fact and wording of a refusal. The parameter cases go from one mixed text, through
// a table of refused ones, to 2000 damaged copies of the shipped file. The SVG reader takes a
// path, so its fixture writes each text to a scratch file first. The last test reads the shipped
// art itself, with the frame names taken from the shipped parameters.
TEST(Params, ReadsValuesOverTheDefaults) {
    std::string error;
    const auto params = parseParams(
        "# a comment\n\n  seed = 18446744073709551615  \r\nlevels_per_page=30 # trailing\n"
        "wobble = 0.5\n",
        error);
    ASSERT_TRUE(params) << error;
    // This is 2^64 - 1, the largest seed 64 bits can hold; reading it through a signed integer or
    // a double would lose it.
    EXPECT_EQ(params->seed, 18446744073709551615ull);
    EXPECT_EQ(params->levelsPerPage, 30);
    EXPECT_DOUBLE_EQ(params->wobble, 0.5);
    EXPECT_EQ(params->width, PageParams{}.width);
}

struct BadParams {
    const char* text;
    const char* reason;
};

class BadParamsFile : public ::testing::TestWithParam<BadParams> {};

TEST_P(BadParamsFile, IsRefusedNamingTheLine) {
    std::string error;
    EXPECT_FALSE(parseParams(GetParam().text, error));
    EXPECT_THAT(error, ::testing::HasSubstr(GetParam().reason));
}

// Names a text leaves out keep their defaults, so a relation can fail on one line alone: width =
// 770 is measured against the default tile width.
INSTANTIATE_TEST_SUITE_P(
    Params, BadParamsFile,
    ::testing::Values(BadParams{"seed = 1\ncolour = red\n", "line 2: unknown name 'colour'"},
                      BadParams{"windings 3\n", "line 1: expected 'name = value'"},
                      BadParams{"windings = three\n", "is not a number"},
                      BadParams{"windings = 2.5\n", "whole number"},
                      BadParams{"decorations = -1\n", "from 0 to"},
                      BadParams{"seed = -4\n", "seed must be"},
                      BadParams{"dot_spacing = nan\n", "is not a number"},
                      BadParams{"width = 770\n", "whole number of tiles"},
                      BadParams{"path_left = 500\npath_right = 400\n", "path_left"},
                      BadParams{"first_level_y = 5000\n", "first_level_y"}));

// Damaged copies of the shipped file: every one is read or refused with a reason, and what is
// read passes the relation checks.
TEST(Params, DamagedFilesAreReadOrRefusedNeverMisread) {
    std::string error;
    const std::string original =
        readFile(vantorelle::test::sourceDir() + "/assets/map/page.txt", error).value_or("");
    // An empty text would leave the loop below no position to pick and no character to overwrite.
    ASSERT_FALSE(original.empty()) << error;
    Random random(7);
    // The zero byte sits inside the array, so the pick below uses sizeof less the terminator;
    // strlen would stop early and leave out both it and the 0xff byte.
    const char alphabet[] = "=#\n\r .-+e0123456789abcdefghijklmnopqrstuvwxyz_\0\xff";
    for (int round = 0; round < 2000; ++round) {
        std::string text = original;
        // One to four characters are overwritten in place. The length stays the same, and two
        // edits may hit the same spot.
        for (int edits = 1 + random.below(4); edits > 0; --edits) {
            const auto at = static_cast<std::size_t>(random.below(static_cast<int>(text.size())));
            text[at] = alphabet[random.below(sizeof alphabet - 1)];
        }
        // Without this, a reason left from an earlier round could pass for the reason of this one.
        error.clear();
        const auto params = parseParams(text, error);
        if (params) {
            EXPECT_EQ(checkParams(*params), "");
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
}

class SvgSize : public ::testing::Test {
protected:
    // A failed write is reported through the local error, a refused read through error_, which the
    // tests can print. Each call replaces the same frame.svg.
    std::optional<Size> read(const std::string& text) {
        std::string error;
        EXPECT_TRUE(writeFileAtomically(folder_.file("frame.svg"), text, error)) << error;
        return readSvgSize(folder_.file("frame.svg"), error_);
    }

    ScratchFolder folder_;
    std::string error_;
};

TEST_F(SvgSize, ReadsTheRootSizeInPoints) {
    const auto size = read("<svg xmlns='http://www.w3.org/2000/svg' width='96' height='120px'/>");
    ASSERT_TRUE(size) << error_;
    EXPECT_DOUBLE_EQ(size->width, 96);
    EXPECT_DOUBLE_EQ(size->height, 120);
}

TEST_F(SvgSize, RefusesSizesItCannotTellInPoints) {
    // In turn: a relative width, no width, a zero width, a root that is not svg, and a tag that is
    // never closed.
    for (const char* text :
         {"<svg width='50%' height='10'/>", "<svg height='10'/>", "<svg width='0' height='10'/>",
          "<g width='10' height='10'/>", "<svg width='10' height='10'"}) {
        EXPECT_FALSE(read(text)) << text;
    }
    std::string error;
    EXPECT_FALSE(readSvgSize(folder_.file("missing.svg"), error));
}

TEST(FrameSizes, TheShippedArtHasEveryFrameThePageNeeds) {
    std::string error;
    const auto sizes = readFrameSizes(vantorelle::test::sourceDir() + "/assets/art/texturemap",
                                      shippedParams().decorationFrames, error);
    ASSERT_TRUE(sizes) << error;
    // Eight is also the number of decoration sizes written out in artSizes().
    EXPECT_EQ(sizes->decorations.size(), 8u);
    EXPECT_GT(sizes->marker.width, 0);
}

}  // namespace
}  // namespace vantorelle::mapgen::test
