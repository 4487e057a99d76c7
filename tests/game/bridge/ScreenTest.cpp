/*
 * Checks the layout values derived from the frame: whether a screen counts as tall, the margins
 * that follow from it, and the banner height.
 */
#include <gtest/gtest.h>

#include "engine/director/Director.h"
#include "game/bridge/AdUtils.h"
#include "game/common/CommonUtils.h"
#include "tests/support/HeadlessDriver.h"

using vantorelle::AdUtils;
using vantorelle::CommonUtils;

namespace {

TEST(TallScreen, FollowsTheFrameRatioInBothOrientations) {
    struct Case {
        float width;
        float height;
        bool tall;
    };
    // The ratio is width over height, and a screen is tall below 0.55 or above 1.8. For example
    // 1125 / 2436 is about 0.46 and 1801 / 1000 is 1.801.
    const Case kCases[] = {
        {1080, 2160, true},                                            // 0.5
        {1080, 1920, false},                                           // 0.5625
        {2160, 1080, true},                                            // 2.0, landscape
        {1920, 1080, false}, {1125, 2436, true}, {1100, 2000, false},  // exactly 0.55: not below it
        {1800, 1000, false},                                           // exactly 1.8: not above it
        {1801, 1000, true},
    };
    engine::test::HeadlessDriver driver;
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        // One driver serves all rows, so the results must follow the current frame and not a
        // remembered one.
        driver.director().setFrameSize(c.width, c.height);
        EXPECT_EQ(CommonUtils::designiPhoneX(), c.tall);
        EXPECT_EQ(CommonUtils::designMarginTop(), c.tall ? 90.0f : 0.0f);
        EXPECT_EQ(CommonUtils::designMarginTopCompact(), CommonUtils::designMarginTop());
        EXPECT_EQ(CommonUtils::designMarginBottom(), 0.0f);
    }
}

TEST(BannerHeight, IsTheWindowWidthOverTheFrameWidthTimesAHundred) {
    // Fixed height 1366 on this frame leaves 768 design points visible: at scale 2 the window
    // is 1536 pixels wide.
    engine::test::DriverOptions options;
    options.frameSize = {1080, 1920.9375f};
    options.contentScaleFactor = 2;
    engine::test::HeadlessDriver driver(options);
    // 1536 / 1080 x 100 = 142.22.
    EXPECT_NEAR(AdUtils::bannerHeight(), 142.22f, 0.01f);
}

TEST(ScreenWithoutFrame, IsNotTallAndHasNoBanner) {
    // A fresh director before the platform gave it a frame.
    engine::Director::destroyInstance();
    // With no frame size there is no ratio to form, so the answers must be plain false and zero.
    EXPECT_FALSE(CommonUtils::designiPhoneX());
    EXPECT_EQ(CommonUtils::designMarginTop(), 0.0f);
    EXPECT_EQ(AdUtils::bannerHeight(), 0.0f);
    // Leaves no director behind for the tests that follow.
    engine::Director::destroyInstance();
}

}  // namespace
