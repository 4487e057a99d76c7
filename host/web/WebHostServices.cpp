/*
 * Answers the game's host calls for the web host by filling a HostAnswers with lambdas and handing
 * it to the method table shared with the desktop host. The lambdas capture this, so the object
 * must stay in place until its destructor unregisters them. Messages for the player go through
 * notice(), while ad calls and identifier failures are only logged.
 */
#include "host/web/WebHostServices.h"

#include <cstdio>
#include <utility>

#include "host/desktop/services/DeviceId.h"
#include "host/desktop/services/HostMethodTable.h"
#include "host/web/WebShare.h"
#include "vantorelle/BuildSettings.h"

namespace vantorelle::web {

namespace {

void report(const std::string& message) {
    std::fprintf(stderr, "vantorelle: %s\n", message.c_str());
}

}  // namespace

WebHostServices::WebHostServices(std::string dataDirectory, desktop::VideoOptions videos)
    : dataDirectory_(std::move(dataDirectory)) {
    // Made before registerMethods(), which copies the raw pointer into the table. The sink tests
    // videoProgress_ at each report, so a handler may be set or cleared later.
    videos_ = std::make_unique<desktop::SimulatedVideos>(videos, clock_,
                                                         [this](double remaining, double total) {
                                                             if (videoProgress_) {
                                                                 videoProgress_(remaining, total);
                                                             }
                                                         });
    registerMethods();
}

WebHostServices::~WebHostServices() {
    // Runs before the members are destroyed, so no registered handler is left pointing at them.
    desktop::unregisterHostMethods();
}

void WebHostServices::registerMethods() {
    desktop::HostAnswers answers;
    answers.deviceId = [this] { return deviceId(); };
    answers.copyToClipboard = [this](const std::string& text) {
        // The outcome arrives through the callback; a successful copy stays silent.
        copyText(text, [this](bool copied) {
            if (!copied) {
                notice("Could not copy to the clipboard");
            }
        });
    };
    answers.share = [this](const std::string& text) {
        // Outcomes other than Copied and Failed show no notice.
        shareText(text, [this](ShareOutcome outcome) {
            if (outcome == ShareOutcome::Copied) {
                notice("Copied to the clipboard, ready to share");
            } else if (outcome == ShareOutcome::Failed) {
                notice("Could not copy the text to share to the clipboard");
            }
        });
    };
    answers.openStorePage = [this] {
        const std::string url = settings::kShareLink;
        if (!openInNewTab(url)) {
            notice("Could not open " + url);
        }
    };
    answers.videos = videos_.get();
    // No ad network in the browser: these are answered, logged and do nothing.
    answers.adCall = [](const std::string& method) { report("ads: " + method + " (none here)"); };
    answers.exitByUser = [this] {
        // Without an exit handler the game's exit call does nothing.
        if (exit_) {
            exit_();
        }
    };
    desktop::registerHostMethods(std::move(answers));
}

std::string WebHostServices::deviceId() {
    // Asked once per run, so the identifier cannot change while the game runs.
    if (!deviceId_) {
        std::string error;
        deviceId_ = desktop::loadOrCreateDeviceId(dataDirectory_, &error);
        if (!deviceId_) {
            report("no device identifier: " + error);
            // Storing an empty text marks the load as tried: later calls return it without reading
            // the directory again, and the failure is logged once.
            deviceId_ = std::string();
        }
    }
    return *deviceId_;
}

void WebHostServices::notice(const std::string& message) const {
    if (notice_) {
        notice_(message);
    } else {
        report(message);
    }
}

}  // namespace vantorelle::web
