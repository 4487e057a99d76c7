// The Java host's classes against the game's table of host methods, and the game's fallbacks when
// a host falls short, over JNI on a VM started in the test process with -Xcheck:jni. Each test
// runs in a process of its own, so each makes its own VM:
//   - the Java host's jar: every method of the table, by name and signature;
//   - no host utility class at all;
//   - one that lacks some methods and has one that throws.

#include <gtest/gtest.h>
#include <jni.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

#include "engine/host/JniBridge.h"
#include "game/bridge/HostCalls.h"
#include "game/bridge/VideoAds.h"
#include "game/common/CommonUtils.h"
#include "tests/support/CheckedJavaVm.h"
#include "vantorelle/BuildSettings.h"

namespace {

using vantorelle::CommonUtils;

// A VM with `classPath`, whose host calls go over JNI from now on.
bool startVm(const std::string& classPath) {
    if (!test::startCheckedJavaVm(classPath)) {
        return false;
    }
    engine::HostBridge::install(engine::JniBridge::getInstance());
    return true;
}

class FallbackTest : public ::testing::Test {
protected:
    void TearDown() override {
        engine::HostBridge::install(nullptr);
        const std::string printed = test::checkedJavaVmOutput();
        EXPECT_EQ(printed.find("WARNING"), std::string::npos) << printed;
    }
};

TEST_F(FallbackTest, TheJavaHostHasEveryMethodOfTheTable) {
    ASSERT_TRUE(startVm(VANTORELLE_JVM_HOST_JAR));
    for (const vantorelle::host::Method& method : vantorelle::host::kAllMethods) {
        EXPECT_TRUE(engine::HostBridge::current().hasStaticMethod(method.className, method.name,
                                                                  method.signature))
            << method.className << "." << method.name << method.signature;
    }
}

TEST_F(FallbackTest, WithoutTheHostClassEveryCallTakesItsFallback) {
    ASSERT_TRUE(startVm(VANTORELLE_PROBE_JAR));  // no com/vantorelle/game/RoDevaz in it
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(CommonUtils::getAppVersion(), "1.0");
        EXPECT_EQ(CommonUtils::getDeviceUID(), "");
        EXPECT_TRUE(CommonUtils::rateUs());
        EXPECT_FALSE(vantorelle::VideoAds::isReady());
        vantorelle::VideoAds::load();
        vantorelle::VideoAds::show(1);
        CommonUtils::copyToPasteboard("text");
        CommonUtils::share(engine::Vec2(), "text", {}, false);
        EXPECT_FALSE(vantorelle::host::exitByUser());
    }
}

TEST_F(FallbackTest, MissingAndThrowingMethodsTakeTheirFallbacksAndTheRestWorks) {
    ASSERT_TRUE(startVm(VANTORELLE_PARTIAL_HOST_JAR));
    testing::internal::CaptureStderr();
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_EQ(CommonUtils::getAppVersion(), "1.0") << "no getVersion";
        EXPECT_EQ(CommonUtils::getDeviceUID(), "") << "getMobileId threw";
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("no device id on this host"), log.rfind("no device id on this host"))
        << "logged once:\n"
        << log;
    EXPECT_NE(log.find("no device id on this host"), std::string::npos) << log;
    // What the class has still works after the failures.
    EXPECT_TRUE(vantorelle::VideoAds::isReady());
    const std::string share = "\xE6\xB1\x82\xE5\x8A\xA9 \xF0\x9F\x98\x80";  // 求助 😀
    CommonUtils::share(engine::Vec2(), share, {}, false);
    EXPECT_EQ(vantorelle::host::callForText(
                  {vantorelle::host::kUtilityClass, "lastShared", "()Ljava/lang/String;"}),
              share + vantorelle::settings::kShareLink);
}

}  // namespace
