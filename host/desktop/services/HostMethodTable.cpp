/*
 * Binds the game's host calls to a host's callbacks in the engine's registry, keyed by class name,
 * method name and signature. Small adapters wrap plain callbacks as registry handlers: nothing in
 * or out, one text in, or one text out. The handlers outlive the registering call, so whatever
 * they capture must stay valid until unregisterHostMethods has run.
 */
#include "host/desktop/services/HostMethodTable.h"

#include <utility>
#include <vector>

#include "engine/host/HostRegistry.h"
#include "game/bridge/HostMethods.h"
#include "vantorelle/BuildSettings.h"

namespace vantorelle::desktop {

// Apart from adCall, each callback must be set and videos non-null: they are used unchecked when
// the game calls, and an empty std::function would throw then, not here.
void registerHostMethods(HostAnswers answers) {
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
                // Throws if the call carries no argument or its first one is not text.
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

    answering(host::kGetMobileId, std::move(answers.deviceId));
    answering(host::kGetVersion, [] { return std::string(settings::kVersion); });
    onText(host::kSetClipboard, std::move(answers.copyToClipboard));
    onText(host::kAppShare, std::move(answers.share));
    onVoid(host::kSkipMarket, std::move(answers.openStorePage));

    // The pointer is copied out because answers ends with this function, while the handlers run
    // later.
    SimulatedVideos* videos = answers.videos;
    onVoid(host::kVideoLoad, [videos] { videos->load(); });
    answering(host::kVideoIsReady, [videos] { return videos->isReady(); });
    onVoid(host::kVideoShow, [videos] { videos->show(); });

    for (const host::Method& method :
         {host::kBannerLoad, host::kBannerRemove, host::kBannerHide, host::kBannerShow,
          host::kInterstitialLoad, host::kInterstitialShow, host::kNativeLoad,
          host::kNativeRemove}) {
        // adCall is copied, not moved, since each handler in the loop needs its own.
        onVoid(method, [adCall = answers.adCall, name = std::string(method.name)] {
            if (adCall) {
                adCall(name);
            }
        });
    }
    // Kept out of the loop because it must return a text; adCall is not told of it.
    answering(host::kNativeAdShown, [] { return std::string("0"); });

    onVoid(host::kExitByUser, std::move(answers.exitByUser));
}

void unregisterHostMethods() {
    engine::HostRegistry* registry = engine::HostRegistry::getInstance();
    // Relies on kAllMethods listing each method registered above; one left out would keep its
    // handler, and the pointers in it, in the registry.
    for (const host::Method& method : host::kAllMethods) {
        registry->unregisterStaticMethod(method.className, method.name, method.signature);
    }
}

}  // namespace vantorelle::desktop
