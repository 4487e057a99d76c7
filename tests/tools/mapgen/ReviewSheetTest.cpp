// The review sheet: a PNG of the whole page at one pixel per point, drawn from the art when it
// is there and from plain shapes when it is not.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "tests/tools/mapgen/PageFixture.h"
#include "tools/mapgen/ReviewSheet.h"

namespace vantorelle::mapgen::test {
namespace {

// Writes the review sheet once with the shipped art folder and once with a folder that does not
// exist, then reads the size straight from the PNG header. bigEndian() joins four bytes, the most
// significant first; its cast to unsigned char keeps bytes above 0x7f from being sign-extended. It
// does not check the length, so a caller must know that at + 4 bytes are there.
std::uint32_t bigEndian(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

class ReviewSheet : public ::testing::TestWithParam<bool> {};

TEST_P(ReviewSheet, IsAPngOfThePageSize) {
    const PageParams params = shippedParams();
    const MapPage page = generateOrFail(params);
    ScratchFolder folder;
    const std::string art = GetParam() ? vantorelle::test::sourceDir() + "/assets/art/texturemap"
                                       : folder.file("no-art");
    std::string error;
    ASSERT_TRUE(writeReviewSheet(page, art, folder.file("page.png"), error)) << error;
    const auto bytes = readFile(folder.file("page.png"), error);
    // PNG puts 8 signature bytes, a 4-byte chunk length and a 4-byte chunk type before the size,
    // so the width is at 16 to 19 and the height at 20 to 23.
    ASSERT_TRUE(bytes && bytes->size() > 24) << error;
    EXPECT_EQ(bytes->substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(bigEndian(*bytes, 16), static_cast<std::uint32_t>(params.width));
    EXPECT_EQ(bigEndian(*bytes, 20), static_cast<std::uint32_t>(params.pageHeight));
    EXPECT_FALSE(std::filesystem::exists(folder.file("page.png.tmp")));
}

INSTANTIATE_TEST_SUITE_P(MapPage, ReviewSheet, ::testing::Bool(), [](const auto& testCase) {
    return testCase.param ? "FromTheArt" : "FromShapes";
});

TEST(ReviewSheetFile, AnUnwritablePathIsReported) {
    std::string error;
    // The parent folder is missing, so the sheet has nowhere to go.
    EXPECT_FALSE(writeReviewSheet(generateOrFail(shippedParams()), "",
                                  "/nonexistent-folder/page.png", error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace vantorelle::mapgen::test
