/*
 * Checks the game's calls to its host by filling the host registry with functions that record what
 * they are asked. A table pairs each operation with the method it must reach, and the tests run it
 * once with every method registered and once with none. Further cases register methods under a
 * wrong signature or class, or with unusual answers, and check the values the game falls back to.
 * The registry is shared by the whole process, so it is destroyed after each test.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/host/HostRegistry.h"
#include "game/bridge/AdUtils.h"
#include "game/bridge/HostCalls.h"
#include "game/bridge/HostMethods.h"
#include "game/bridge/VideoAds.h"
#include "game/bridge/WbAdsVideoDelegate.h"
#include "game/common/CommonUtils.h"
#include "vantorelle/BuildSettings.h"

using vantorelle::AdUtils;
using vantorelle::CommonUtils;
using vantorelle::VideoAds;
namespace host = vantorelle::host;

namespace {

// Every operation that reaches the host, with what it must ask for.
struct Operation {
    const char* name;
    std::function<void()> run;
    // Class, name and signature are all compared, since together they identify a host method.
    host::Method expected;
    // The text handed over, for the methods that take one.
    std::string argument;
};

// The table is built on first use and shared by the tests that walk it, so its rows must keep no
// state between runs.
const std::vector<Operation>& operations() {
    static const std::vector<Operation> kOperations = {
        {"bannerLoad", [] { AdUtils::bannerLoad(true, 12.5f); }, host::kBannerLoad, ""},
        {"bannerRemove", [] { AdUtils::bannerRemove(); }, host::kBannerRemove, ""},
        {"bannerHide", [] { AdUtils::bannerHide(); }, host::kBannerHide, ""},
        {"bannerShow", [] { AdUtils::bannerShow(); }, host::kBannerShow, ""},
        {"interstitialLoad", [] { AdUtils::interstitialLoad(); }, host::kInterstitialLoad, ""},
        {"interstitialShow", [] { AdUtils::interstitialShow(); }, host::kInterstitialShow, ""},
        {"nativeLoad", [] { AdUtils::nativeLoad(); }, host::kNativeLoad, ""},
        {"nativeRemove", [] { AdUtils::nativeRemove(); }, host::kNativeRemove, ""},
        {"load", [] { VideoAds::load(); }, host::kVideoLoad, ""},
        {"isReady", [] { VideoAds::isReady(); }, host::kVideoIsReady, ""},
        {"show", [] { VideoAds::show(2); }, host::kVideoShow, ""},
        {"rateUs", [] { CommonUtils::rateUs(); }, host::kSkipMarket, ""},
        {"getAppVersion", [] { CommonUtils::getAppVersion(); }, host::kGetVersion, ""},
        {"getDeviceUID", [] { CommonUtils::getDeviceUID(); }, host::kGetMobileId, ""},
        {"copyToPasteboard", [] { CommonUtils::copyToPasteboard("code 42 \xe7\x82\xb9"); },
         host::kSetClipboard, "code 42 \xe7\x82\xb9"},
        {"share",
         [] {
             // The callback fails the test if sharing ever calls it. The host gets one text, the
             // message with the link joined directly to it, so the message brings its own trailing
             // space.
             CommonUtils::share(
                 {10, 20}, "Help me with level 7! ", [] { FAIL(); }, true);
         },
         host::kAppShare, std::string("Help me with level 7! ") + vantorelle::settings::kShareLink},
        {"exitByUser", [] { host::exitByUser(); }, host::kExitByUser, ""},
    };
    return kOperations;
}

struct HostCall {
    std::string className;
    std::string name;
    std::string signature;
    std::string argument;
};

class BridgeHostCalls : public testing::Test {
protected:
    // The recording functions hold a pointer to this fixture. Dropping the registry here, before
    // the members are destroyed, keeps them from outliving it.
    void TearDown() override {
        vantorelle::WbAdsVideoDelegate::destroyInstance();
        engine::HostRegistry::destroyInstance();
    }

    // Registers every host method with its signature; string methods answer `answer`.
    void registerAll(const std::string& answer) {
        for (const host::Method& method : host::kAllMethods) {
            registry()->registerStaticMethod(
                method.className, method.name, method.signature,
                [this, method, answer](const std::vector<engine::HostValue>& arguments) {
                    HostCall call{std::string(method.className), std::string(method.name),
                                  std::string(method.signature), ""};
                    // Keeps the first argument, which has to be text. A call without arguments
                    // leaves the field empty, and the table expects that for bannerLoad(true,
                    // 12.5f) and show(2): their values are not passed to the host.
                    if (!arguments.empty()) {
                        call.argument = std::get<std::string>(arguments[0]);
                    }
                    calls_.push_back(call);
                    // The reply must fit the signature: methods that return text give the answer,
                    // the others an empty value.
                    return method.signature == host::kStringResultSignature
                               ? engine::HostValue{answer}
                               : engine::HostValue{};
                });
        }
    }

    static engine::HostRegistry* registry() { return engine::HostRegistry::getInstance(); }

    std::vector<HostCall> calls_;
};

TEST_F(BridgeHostCalls, EachOperationCallsItsMethodWithItsSignature) {
    registerAll("answer");
    for (const Operation& operation : operations()) {
        SCOPED_TRACE(operation.name);
        // Cleared for each row, so a count of exactly 1 also rules out an operation that calls a
        // second method.
        calls_.clear();
        operation.run();
        // A failure here ends the whole test, not just the row, because the first call is read
        // next.
        ASSERT_EQ(calls_.size(), 1u);
        EXPECT_EQ(calls_[0].className, operation.expected.className);
        EXPECT_EQ(calls_[0].name, operation.expected.name);
        EXPECT_EQ(calls_[0].signature, operation.expected.signature);
        // Text is compared byte for byte, so the non-ASCII bytes of the clipboard row must arrive
        // unchanged.
        EXPECT_EQ(calls_[0].argument, operation.argument);
    }
}

TEST_F(BridgeHostCalls, TextsComeBackFromTheHost) {
    registerAll("7f3a");
    EXPECT_EQ(CommonUtils::getAppVersion(), "7f3a");
    EXPECT_EQ(CommonUtils::getDeviceUID(), "7f3a");
}

TEST_F(BridgeHostCalls, EveryMethodMissingGivesTheFallbacks) {
    for (const Operation& operation : operations()) {
        SCOPED_TRACE(operation.name);
        // With nothing registered, each operation must simply return. The values it gives are
        // checked after the loop.
        operation.run();
    }
    EXPECT_EQ(CommonUtils::getAppVersion(), "1.0");
    EXPECT_EQ(CommonUtils::getDeviceUID(), "");
    // Asking for a rating reports true even without a host, unlike the two checks below it, which
    // turn false.
    EXPECT_TRUE(CommonUtils::rateUs());
    EXPECT_FALSE(VideoAds::isReady());
    EXPECT_FALSE(host::exitByUser());
}

TEST_F(BridgeHostCalls, AMethodWithAnotherSignatureCountsAsMissing) {
    // Each of these names is one the game asks for, but the signature promises a number or nothing
    // where text is wanted. The lookup must pass them over, so neither 3 nor the other class's
    // "2.0" may show up as the version.
    registry()->registerStaticMethod(host::kUtilityClass, "getVersion", "()I",
                                     [](const auto&) { return engine::HostValue{3}; });
    registry()->registerVoid(host::kUtilityClass, "getMobileId", [] {});
    registry()->registerVoid(host::kUtilityClass, "videoIsReady", [] {});
    // The right name on the wrong class.
    registry()->registerString(host::kActivityClass, "getVersion", [] { return "2.0"; });
    EXPECT_EQ(CommonUtils::getAppVersion(), "1.0");
    EXPECT_EQ(CommonUtils::getDeviceUID(), "");
    EXPECT_FALSE(VideoAds::isReady());
}

TEST_F(BridgeHostCalls, OnlyExactlyOneIsReady) {
    struct Case {
        std::string answer;
        bool ready;
    };
    // The answer is compared as a whole: "11" starts with the right character and " 1" ends with
    // it, yet both count as not ready.
    const Case kCases[] = {{"1", true},  {"true", false}, {"11", false},
                           {"0", false}, {"", false},     {" 1", false}};
    for (const Case& c : kCases) {
        SCOPED_TRACE("answer \"" + c.answer + "\"");
        // Registering the same method again replaces the earlier answer, so each round sees its
        // own. The text is copied into the function, which then does not depend on the loop
        // variable.
        registry()->registerString(host::kUtilityClass, "videoIsReady",
                                   [answer = c.answer] { return answer; });
        EXPECT_EQ(VideoAds::isReady(), c.ready);
    }
}

}  // namespace
