#pragma once

// Calls of the host methods in HostMethods.h through the engine's host bridge. The method is
// looked up on every call; a missing one is skipped and reported as such, never thrown, so each
// caller picks its own fallback. Header only, so CommonUtils uses it without linking the bridge.
// Main thread only.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/host/HostBridge.h"
#include "game/bridge/HostMethods.h"

namespace vantorelle::host {

inline engine::HostCallResult invoke(const Method& method,
                                     std::vector<engine::HostValue> arguments = {}) {
    return engine::HostBridge::current().callStatic(method.className, method.name, method.signature,
                                                    std::move(arguments));
}

// A method without arguments or result; true when the host had it and it ran.
inline bool call(const Method& method) {
    return invoke(method).ok();
}

// A method taking one text; true when the host had it and it ran.
inline bool call(const Method& method, std::string_view text) {
    return invoke(method, {std::string(text)}).ok();
}

// A method answering a text; nullopt when the host does not have it.
inline std::optional<std::string> callForText(const Method& method) {
    engine::HostCallResult result = invoke(method);
    if (auto* text = std::get_if<std::string>(&result.value); result.ok() && text) {
        return std::move(*text);
    }
    return std::nullopt;
}

// Asks the host activity to leave the app (the level map's back key); false when it cannot.
inline bool exitByUser() {
    return call(kExitByUser);
}

}  // namespace vantorelle::host
