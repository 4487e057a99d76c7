// A few course steps drawn offscreen: the shade leaves exactly the highlight clear. The
// pictures are kept in <build>/review/course-*.png for a look.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/render/Image.h"
#include "tests/game/play/PlayFixture.h"
#include "tests/support/Screenshots.h"

namespace play_test {
namespace {

using engine::Vec2;

int brightness(const engine::Image& image, const Vec2& design) {
    const int x = static_cast<int>(design.x);
    const int y = image.getHeight() - 1 - static_cast<int>(design.y);
    const std::size_t at = (static_cast<std::size_t>(y) * image.getWidth() + x) * 4;
    const auto& p = image.getPixels();
    return (p[at] + p[at + 1] + p[at + 2]) / 3;
}

void keep(const engine::Image& image, const std::string& name) {
    const std::filesystem::path dir = engine::test::testBuildDir() / "review";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(image.savePng((dir / ("course-" + name + ".png")).string()));
}

TEST_F(PlayTest, CourseStepsShadeAllButTheirHighlight) {
    engine::test::OffscreenView view(*driver_);
    if (!view.isAvailable()) {
        GTEST_SKIP() << "no offscreen GL context: " << view.getError();
    }
    open(0);
    const engine::Image welcome = view.capture();
    ASSERT_FALSE(welcome.isEmpty());
    keep(welcome, "level1-step1");
    // The board is clear (a blank block is white), the header is shaded.
    EXPECT_GT(brightness(welcome, worldOfBlock(0) + Vec2(25, 25)), 200);
    EXPECT_LT(brightness(welcome, Vec2(300, 1366 - 20)), 20);

    driver_->tap(Vec2(40, 150));
    driver_->drag(worldOfBlock(12), worldOfBlock(0));
    driver_->advance(0.3);
    const engine::Image tap = view.capture();
    keep(tap, "level1-step3");
    // Only block 0 stays clear; its neighbour is shaded (white 255 under 217 of black).
    EXPECT_GT(brightness(tap, worldOfBlock(0) + Vec2(-25, 25)), 200);
    EXPECT_LT(brightness(tap, worldOfBlock(1) + Vec2(25, 25)), 60);

    leave();
    open(1);
    driver_->tap(Vec2(40, 150));
    driver_->advance(0.2);
    keep(view.capture(), "level2-step2");
}

}  // namespace
}  // namespace play_test
