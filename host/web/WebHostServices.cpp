#include "host/web/WebHostServices.h"

#include <cstdio>
#include <utility>

#include "engine/host/HostRegistry.h"
#include "game/bridge/HostMethods.h"
#include "host/desktop/services/DeviceId.h"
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
    videos_ = std::make_unique<desktop::SimulatedVideos>(videos, clock_,
                                                         [this](double remaining, double total) {
                                                             if (videoProgress_) {
                                                                 videoProgress_(remaining, total);
                                                             }
                                                         });
    registerMethods();
}

WebHostServices::~WebHostServices() {
    engine::HostRegistry* registry = engine::HostRegistry::getInstance();
    for (const host::Method& method : host::kAllMethods) {
        registry->unregisterStaticMethod(method.className, method.name, method.signature);
    }
}

void WebHostServices::registerMethods() {
    engine::HostRegistry* registry = engine::HostRegistry::getInstance();
    const auto onVoid = [registry](const host::Method& method, std::function<void()> handler) {
        registry->registerStaticMethod(method.className, method.name, method.signature,
                                       [handler = std::move(handler)](const auto&) {
                                           handler();
                                           return engine::HostValue{};
                                       });
    };
    const auto onText = [registry](const host::Method& method,
                                   std::function<void(const std::string&)> handler) {
        registry->registerStaticMethod(
            method.className, method.name, method.signature,
            [handler = std::move(handler)](const std::vector<engine::HostValue>& arguments) {
                handler(std::get<std::string>(arguments.at(0)));
                return engine::HostValue{};
            });
    };
    const auto answering = [registry](const host::Method& method,
                                      std::function<std::string()> handler) {
        registry->registerStaticMethod(
            method.className, method.name, method.signature,
            [handler = std::move(handler)](const auto&) { return engine::HostValue{handler()}; });
    };

    answering(host::kGetMobileId, [this] { return deviceId(); });
    answering(host::kGetVersion, [] { return std::string(settings::kVersion); });
    onText(host::kSetClipboard, [this](const std::string& text) {
        copyText(text, [this](bool copied) {
            if (!copied) {
                notice("Could not copy to the clipboard");
            }
        });
    });
    onText(host::kAppShare, [this](const std::string& text) {
        shareText(text, [this](ShareOutcome outcome) {
            if (outcome == ShareOutcome::Copied) {
                notice("Copied to the clipboard, ready to share");
            } else if (outcome == ShareOutcome::Failed) {
                notice("Could not copy the text to share to the clipboard");
            }
        });
    });
    onVoid(host::kSkipMarket, [this] {
        const std::string url = settings::kShareLink;
        if (!openInNewTab(url)) {
            notice("Could not open " + url);
        }
    });

    onVoid(host::kVideoLoad, [this] { videos_->load(); });
    answering(host::kVideoIsReady, [this] { return videos_->isReady(); });
    onVoid(host::kVideoShow, [this] { videos_->show(); });

    // No ad network in the browser: these are answered, logged and do nothing.
    for (const host::Method& method :
         {host::kBannerLoad, host::kBannerRemove, host::kBannerHide, host::kBannerShow,
          host::kInterstitialLoad, host::kInterstitialShow, host::kNativeLoad,
          host::kNativeRemove}) {
        onVoid(method,
               [name = std::string(method.name)] { report("ads: " + name + " (none here)"); });
    }
    answering(host::kNativeAdShown, [] { return std::string("0"); });

    onVoid(host::kExitByUser, [this] {
        if (exit_) {
            exit_();
        }
    });
}

std::string WebHostServices::deviceId() {
    // Asked once per run, so the identifier cannot change while the game runs.
    if (!deviceId_) {
        std::string error;
        deviceId_ = desktop::loadOrCreateDeviceId(dataDirectory_, &error);
        if (!deviceId_) {
            report("no device identifier: " + error);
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
