#pragma once

// The host app's side of the bridge, in one table: its two JNI classes and every static method
// the game calls on them, with the exact JNI signature. The bridge calls these and the desktop
// host registers them, so names and signatures cannot drift apart.

#include <array>
#include <string_view>

namespace vantorelle::host {

// JNI spelling. The native callbacks are exported under the activity's name
// (NativeCallbacks.cpp checks that at compile time).
inline constexpr std::string_view kUtilityClass = "com/vantorelle/game/RoDevaz";
inline constexpr std::string_view kActivityClass = "com/vantorelle/game/AppActivity";

inline constexpr std::string_view kVoidSignature = "()V";
inline constexpr std::string_view kStringResultSignature = "()Ljava/lang/String;";
inline constexpr std::string_view kStringArgumentSignature = "(Ljava/lang/String;)V";

struct Method {
    std::string_view className;
    std::string_view name;
    std::string_view signature;
};

// Ads and rewarded videos.
inline constexpr Method kBannerLoad{kUtilityClass, "bannerLoad", kVoidSignature};
inline constexpr Method kBannerRemove{kUtilityClass, "bannerRemove", kVoidSignature};
inline constexpr Method kBannerHide{kUtilityClass, "bannerHide", kVoidSignature};
inline constexpr Method kBannerShow{kUtilityClass, "bannerShow", kVoidSignature};
inline constexpr Method kInterstitialLoad{kUtilityClass, "interstitialLoad", kVoidSignature};
inline constexpr Method kInterstitialShow{kUtilityClass, "interstitialShow", kVoidSignature};
inline constexpr Method kNativeLoad{kUtilityClass, "nativeLoad", kVoidSignature};
inline constexpr Method kNativeRemove{kUtilityClass, "nativeRemove", kVoidSignature};
// "1" when the host will show a native ad below the level-complete popup; any other answer, or
// no such method, means it shows none.
inline constexpr Method kNativeAdShown{kUtilityClass, "nativeAdShown", kStringResultSignature};
inline constexpr Method kVideoLoad{kUtilityClass, "videoLoad", kVoidSignature};
inline constexpr Method kVideoIsReady{kUtilityClass, "videoIsReady", kStringResultSignature};
inline constexpr Method kVideoShow{kUtilityClass, "videoShow", kVoidSignature};

// Device and sharing services.
inline constexpr Method kSkipMarket{kUtilityClass, "skipMarket", kVoidSignature};
inline constexpr Method kGetVersion{kUtilityClass, "getVersion", kStringResultSignature};
inline constexpr Method kGetMobileId{kUtilityClass, "getMobileId", kStringResultSignature};
inline constexpr Method kSetClipboard{kUtilityClass, "setClipboard", kStringArgumentSignature};
inline constexpr Method kAppShare{kUtilityClass, "appShare", kStringArgumentSignature};

// The activity: leave the app (the level map's back key).
inline constexpr Method kExitByUser{kActivityClass, "ExitByUser", kVoidSignature};

inline constexpr std::array kAllMethods{
    kBannerLoad, kBannerRemove, kBannerHide,    kBannerShow,   kInterstitialLoad, kInterstitialShow,
    kNativeLoad, kNativeRemove, kNativeAdShown, kVideoLoad,    kVideoIsReady,     kVideoShow,
    kSkipMarket, kGetVersion,   kGetMobileId,   kSetClipboard, kAppShare,         kExitByUser,
};

}  // namespace vantorelle::host
