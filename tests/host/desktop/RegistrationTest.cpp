/*
 * Checks, from the game's side of the bridge, that a running desktop host answers the methods of
 * kAllMethods and that the answers end with its services, and that the frame size given at the
 * start decides the game's tall layout. Each test brings a host up with start(); resetting
 * services_ takes it down again, so the same lookups can be repeated or another host started.
 */
#include <gtest/gtest.h>

#include "HostFixture.h"
#include "engine/host/HostBridge.h"
#include "game/bridge/AdUtils.h"
#include "game/bridge/HostCalls.h"
#include "game/bridge/HostMethods.h"
#include "game/common/CommonUtils.h"

using vantorelle::CommonUtils;
using vantorelle::test::DesktopHost;
namespace host = vantorelle::host;

namespace {

TEST_F(DesktopHost, AnswersEveryHostMethodWhileItRuns) {
    start();
    for (const host::Method& method : host::kAllMethods) {
        SCOPED_TRACE(std::string(method.name));
        EXPECT_TRUE(engine::HostBridge::current().hasStaticMethod(method.className, method.name,
                                                                  method.signature));
    }
    // Ads are answered and do nothing.
    for (const host::Method& method :
         {host::kBannerLoad, host::kBannerShow, host::kBannerHide, host::kBannerRemove,
          host::kInterstitialLoad, host::kInterstitialShow, host::kNativeLoad,
          host::kNativeRemove}) {
        EXPECT_TRUE(host::call(method));
    }
    // No native ad: the level-complete popup keeps its place.
    EXPECT_EQ(host::callForText(host::kNativeAdShown), "0");
    EXPECT_FALSE(vantorelle::AdUtils::nativeAdShown());
    EXPECT_TRUE(notices_.empty());

    services_.reset();
    for (const host::Method& method : host::kAllMethods) {
        SCOPED_TRACE(std::string(method.name));
        EXPECT_FALSE(engine::HostBridge::current().hasStaticMethod(method.className, method.name,
                                                                   method.signature));
    }
    // The question still gets a usable text with no host to answer it.
    EXPECT_EQ(CommonUtils::getAppVersion(), "1.0");
}

TEST_F(DesktopHost, ThePhoneFrameDecidesTheTallLayout) {
    struct Case {
        engine::Size frame;
        bool tall;
    };
    // 2160 / 1080 is 2 and counts as tall, 1920 / 1080 is about 1.78 and does not.
    for (const Case& c : {Case{{1080, 2160}, true}, Case{{1080, 1920}, false}}) {
        SCOPED_TRACE(testing::Message() << c.frame.width << " x " << c.frame.height);
        auto given = options();
        given.frameSize = c.frame;
        start(std::move(given));
        EXPECT_EQ(driver_.director().getFrameSize().height, c.frame.height);
        EXPECT_EQ(CommonUtils::designiPhoneX(), c.tall);
        EXPECT_EQ(CommonUtils::designMarginTop(), c.tall ? 90.0f : 0.0f);
        // The next case starts another host in the same fixture, so this one has to end first.
        services_.reset();
    }
}

}  // namespace
