#pragma once

#include <string>

namespace vantorelle {

// The purchase listener of platforms with an in-app store. None is ever called here.
class IAPWrapperDelegate;

// The purchase bridge. This platform sells nothing, so every operation does nothing; they stay
// so that the callers read the same on every platform.
class IAPUtils {
public:
    IAPUtils() = delete;

    static void iapInit(IAPWrapperDelegate*) {}
    // The player service hands over the player's id once it knows it.
    static void setUID(const std::string&) {}
    static void purchaseProduct(const char*) {}
    static void restoreProduct() {}
};

}  // namespace vantorelle
