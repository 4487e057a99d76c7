/*
 * Fills the shared TextPages store with generated pictures under a headless driver and checks
 * where they land. Each add draws a picture into a page texture and hands back an owned region;
 * destroying the region returns its room, so the vectors of unique_ptr in the tests decide what
 * stays in use. The store is one instance for the whole process, so a region that outlived its
 * test would upset the page counts of another.
 */
#include "engine/render/TextPages.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "tests/support/HeadlessDriver.h"

namespace engine {
namespace {

// A picture whose every pixel says where it came from.
Image stamp(int width, int height, std::uint8_t mark) {
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // Four equal bytes per pixel, mark plus the pixel's index modulo 7: with mark 9, pixels 0
        // to 6 hold 9 to 15 and pixel 7 starts again at 9. A picture placed one pixel off no
        // longer matches.
        pixels[i] = static_cast<std::uint8_t>(mark + i / 4 % 7);
    }
    return Image(width, height, std::move(pixels), true);
}

bool holds(const TextPages::Region& region, const Image& image) {
    const Image& page = region.getTexture()->getImage();
    const Rect& rect = region.getPixelRect();
    for (int y = 0; y < image.getHeight(); ++y) {
        for (int x = 0; x < image.getWidth(); ++x) {
            if (page.pixelAt(int(rect.origin.x) + x, int(rect.origin.y) + y) !=
                image.pixelAt(x, y)) {
                return false;
            }
        }
    }
    // The size has to match exactly too, so the rectangle must leave out any margin the page keeps
    // around a picture.
    return rect.size.width == float(image.getWidth()) &&
           rect.size.height == float(image.getHeight());
}

class TextPagesTest : public ::testing::Test {
protected:
    test::HeadlessDriver driver_;
    TextPages& pages_ = TextPages::getInstance();
};

// Solid colours draw from a page's white texel: texts filling the page never cover it or its
// neighbours.
TEST_F(TextPagesTest, AFullPageKeepsItsWhiteTexel) {
    std::vector<std::unique_ptr<TextPages::Region>> regions;
    const Texture* first = nullptr;
    for (int i = 0; i < 64; ++i) {
        regions.push_back(pages_.add(stamp(200 + i % 3 * 100, 200 + i % 2 * 55, 9)));
        ASSERT_NE(regions.back(), nullptr);
        first = first ? first : regions.back()->getTexture();
    }
    // A second texture in use shows that the first page ran out of room, without which the check
    // below would say little.
    ASSERT_NE(regions.back()->getTexture(), first);
    ASSERT_TRUE(first->hasWhiteTexel());
    const int wx = first->getWhiteTexelX(), wy = first->getWhiteTexelY();
    for (int y = wy - 1; y <= wy + 1; ++y) {
        for (int x = wx - 1; x <= wx + 1; ++x) {
            EXPECT_EQ(first->getImage().pixelAt(x, y), 0xffffffffu) << x << "," << y;
        }
    }
    // Regions of later pages are held against the first page's coordinates as well, so the test
    // expects every page to keep the same spot free.
    for (const auto& region : regions) {
        EXPECT_FALSE(
            region->getPixelRect().intersectsRect(Rect(float(wx - 1), float(wy - 1), 3, 3)));
    }
}

TEST_F(TextPagesTest, TextsShareAPageWithoutOverlapping) {
    std::vector<std::unique_ptr<TextPages::Region>> regions;
    std::vector<Image> images;
    for (int i = 0; i < 200; ++i) {
        images.push_back(stamp(10 + i % 37, 20 + i % 3 * 6, std::uint8_t(i)));
        regions.push_back(pages_.add(images.back()));
        ASSERT_NE(regions.back(), nullptr);
    }
    for (std::size_t i = 0; i < regions.size(); ++i) {
        EXPECT_TRUE(holds(*regions[i], images[i])) << i;
        EXPECT_EQ(regions[i]->getTexture(), regions[0]->getTexture());
        for (std::size_t j = 0; j < i; ++j) {
            EXPECT_FALSE(regions[i]->getPixelRect().intersectsRect(regions[j]->getPixelRect()))
                << i << " " << j;
        }
    }
}

TEST_F(TextPagesTest, LargeOrEmptyTextsGetNoRegion) {
    // Both limits are exclusive: half a page of width is refused, one pixel less is taken.
    EXPECT_EQ(pages_.add(stamp(TextPages::kPageSize / 2, 10, 1)), nullptr);
    EXPECT_EQ(pages_.add(stamp(10, TextPages::kPageSize / 4, 1)), nullptr);
    EXPECT_EQ(pages_.add(Image()), nullptr);
    EXPECT_NE(pages_.add(stamp(TextPages::kPageSize / 2 - 1, 10, 1)), nullptr);
}

// A clock label changes its text every second for hours, beside texts that stay: the pages
// must not grow with it.
TEST_F(TextPagesTest, ChangingTextsReuseTheirRoom) {
    std::vector<std::unique_ptr<TextPages::Region>> staying;
    for (int i = 0; i < 50; ++i) {
        staying.push_back(pages_.add(stamp(40, 30, 3)));
    }
    const std::size_t before = pages_.getPageCount();
    std::mt19937 random(4);
    std::vector<std::unique_ptr<TextPages::Region>> changing(8);
    for (int second = 0; second < 20000; ++second) {
        auto& clock = changing[std::size_t(second) % changing.size()];
        // The new region is made before the assignment releases the old one, so for a moment nine
        // changing texts need room, not eight.
        clock = pages_.add(stamp(30 + int(random() % 40), 24 + int(random() % 9), 5));
        ASSERT_NE(clock, nullptr);
    }
    EXPECT_EQ(pages_.getPageCount(), before);
    for (const auto& region : staying) {
        EXPECT_TRUE(holds(*region, stamp(40, 30, 3)));
    }
}

TEST_F(TextPagesTest, PagesThatEmptyGoExceptTheLast) {
    std::vector<std::unique_ptr<TextPages::Region>> regions;
    const std::size_t before = pages_.getPageCount();
    for (int i = 0; i < 3000; ++i) {
        regions.push_back(pages_.add(stamp(100, 60, 1)));
    }
    EXPECT_GT(pages_.getPageCount(), before + 1);
    regions.clear();
    // An exact count, not one relative to before: it holds only while no other region is alive.
    EXPECT_EQ(pages_.getPageCount(), 1u);
}

}  // namespace
}  // namespace engine
