#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ScratchDir.h"
#include "engine/host/HostRegistry.h"
#include "game/bridge/WbAdsVideoDelegate.h"
#include "host/desktop/services/DesktopHostServices.h"
#include "tests/support/HeadlessDriver.h"

namespace vantorelle::test {

// A director on a manual clock and the desktop host's services over it, with a fake clipboard
// and URL opener that record what they were given, and delays short enough for tests.
class DesktopHost : public testing::Test {
protected:
    void TearDown() override {
        services_.reset();
        WbAdsVideoDelegate::destroyInstance();
        engine::HostRegistry::destroyInstance();
    }

    desktop::DesktopHostOptions options() {
        desktop::DesktopHostOptions options;
        options.dataDirectory = data_.path() / "data";
        options.videos.loadDelay = std::chrono::milliseconds(2);
        options.videos.duration = std::chrono::milliseconds(30);
        options.videos.progressStep = std::chrono::milliseconds(10);
        options.clipboard = [this](const std::string& text) {
            clipboard_.push_back(text);
            return clipboardWorks_;
        };
        options.urlOpener = [this](const std::string& url) {
            opened_.push_back(url);
            return openerWorks_;
        };
        return options;
    }

    desktop::DesktopHostServices& start(desktop::DesktopHostOptions given) {
        services_ = desktop::registerDesktopHostServices(std::move(given));
        services_->setNoticeHandler([this](const std::string& text) { notices_.push_back(text); });
        return *services_;
    }
    desktop::DesktopHostServices& start() { return start(options()); }

    // Lets the host thread finish, then runs a frame so its reports reach the game.
    void settle() {
        services_->waitUntilIdle();
        driver_.advanceFrames(1);
    }

    engine::test::HeadlessDriver driver_;
    ScratchDir data_;
    std::unique_ptr<desktop::DesktopHostServices> services_;
    std::vector<std::string> clipboard_;
    bool clipboardWorks_ = true;
    std::vector<std::string> opened_;
    bool openerWorks_ = true;
    std::vector<std::string> notices_;
};

}  // namespace vantorelle::test
