#pragma once

// The game's host calls (game/bridge/HostMethods.h) registered with the engine's host registry,
// each answered by what a host gives here: one table for the desktop and web hosts, which
// differ only in how they copy, share, open a page and end.

#include <functional>
#include <string>

#include "host/desktop/services/SimulatedVideos.h"

namespace vantorelle::desktop {

struct HostAnswers {
    std::function<std::string()> deviceId;
    std::function<void(const std::string& text)> copyToClipboard;
    std::function<void(const std::string& text)> share;
    std::function<void()> openStorePage;
    // The rewarded videos; outlives the registration.
    SimulatedVideos* videos = nullptr;
    // A call of the ad network's (banners, interstitials, native ads), by method name: none is
    // shown by these hosts.
    std::function<void(const std::string& method)> adCall;
    std::function<void()> exitByUser;
};

void registerHostMethods(HostAnswers answers);
void unregisterHostMethods();

}  // namespace vantorelle::desktop
