/*
 * Drives copying, sharing, rating and leaving through the game's own calls and checks what reaches
 * the desktop end. The fixture records copied texts in clipboard_, opened pages in opened_ and
 * messages to the player in notices_. Its clipboardWorks_ and openerWorks_ flags make those ends
 * fail and are set before start().
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "HostFixture.h"
#include "game/bridge/HostCalls.h"
#include "game/common/CommonUtils.h"
#include "vantorelle/BuildSettings.h"

using vantorelle::CommonUtils;
using vantorelle::test::DesktopHost;
namespace settings = vantorelle::settings;

namespace {

TEST_F(DesktopHost, VersionIsTheProjects) {
    start();
    EXPECT_EQ(CommonUtils::getAppVersion(), settings::kVersion);
}

TEST_F(DesktopHost, CopyPutsTheTextOnTheClipboardQuietly) {
    start();
    // The last three bytes are one UTF-8 character, so the text has to cross the bridge byte for
    // byte.
    CommonUtils::copyToPasteboard("ID 5a9c \xe2\x9c\x93");
    EXPECT_EQ(clipboard_, (std::vector<std::string>{"ID 5a9c \xe2\x9c\x93"}));
    EXPECT_TRUE(notices_.empty());
}

TEST_F(DesktopHost, AFailedCopyIsReported) {
    clipboardWorks_ = false;
    start();
    CommonUtils::copyToPasteboard("ID");
    ASSERT_EQ(notices_.size(), 1u);
    EXPECT_NE(notices_[0].find("Could not"), std::string::npos);
}

TEST_F(DesktopHost, ShareCopiesTheTextWithTheLinkAndSaysWhetherItWorked) {
    for (const bool works : {true, false}) {
        SCOPED_TRACE(works ? "clipboard works" : "clipboard fails");
        clipboard_.clear();
        notices_.clear();
        clipboardWorks_ = works;
        start();
        bool called = false;
        CommonUtils::share(
            {0, 0}, "Level 12 beats me. ", [&called] { called = true; }, false);
        // The attempt is recorded even when the clipboard fails. The link follows the text
        // directly, so the space between them is the caller's.
        EXPECT_EQ(clipboard_, (std::vector<std::string>{std::string("Level 12 beats me. ") +
                                                        settings::kShareLink}));
        ASSERT_EQ(notices_.size(), 1u);
        EXPECT_EQ(notices_[0].find("Could not") == std::string::npos, works) << notices_[0];
        // The callback stays uncalled whether or not the copy worked; the notice alone tells the
        // result.
        EXPECT_FALSE(called);
        services_.reset();
    }
}

TEST_F(DesktopHost, WithoutSdlVideoTheDefaultClipboardReportsFailure) {
    auto given = options();
    given.clipboard = nullptr;
    start(std::move(given));
    CommonUtils::share({0, 0}, "text", nullptr, false);
    ASSERT_EQ(notices_.size(), 1u);
    EXPECT_NE(notices_[0].find("Could not"), std::string::npos);
}

TEST_F(DesktopHost, RateOpensTheProjectsPage) {
    start();
    EXPECT_TRUE(CommonUtils::rateUs());
    EXPECT_EQ(opened_, (std::vector<std::string>{settings::kShareLink}));
    EXPECT_TRUE(notices_.empty());
}

TEST_F(DesktopHost, APageThatCannotOpenIsReported) {
    openerWorks_ = false;
    start();
    // The result is true although no page opened; the failure shows only in the notice, which
    // carries the link itself.
    EXPECT_TRUE(CommonUtils::rateUs());
    ASSERT_EQ(notices_.size(), 1u);
    EXPECT_NE(notices_[0].find(settings::kShareLink), std::string::npos);
}

TEST_F(DesktopHost, ExitByUserEndsTheAppThroughTheWindowsHook) {
    start();
    int exits = 0;
    // The handler only counts, so the test process survives the exit it asks for.
    services_->setExitHandler([&exits] { ++exits; });
    EXPECT_TRUE(vantorelle::host::exitByUser());
    EXPECT_EQ(exits, 1);
}

}  // namespace
