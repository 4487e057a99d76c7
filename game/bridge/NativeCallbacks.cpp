#include "game/bridge/NativeCallbacks.h"

#include <jni.h>

#include <functional>
#include <string_view>
#include <utility>

#include "engine/director/Director.h"
#include "game/bridge/HostMethods.h"
#include "game/bridge/WbAdsVideoDelegate.h"

namespace vantorelle {

namespace {

void queueForMainThread(std::function<void()> work) {
    // peekInstance: safe from the host's thread, and never creates a director there.
    if (engine::Director* director = engine::Director::peekInstance()) {
        director->performOnMainThread(std::move(work));
    }
}

// JNI exports a native method of class a/b/C as Java_a_b_C_<method>; names with '_' would need
// escaping, which the symbols below do not do.
constexpr bool isExportPrefixOf(std::string_view className, std::string_view prefix) {
    constexpr std::string_view kJava = "Java_";
    if (prefix.size() != kJava.size() + className.size() + 1 ||
        prefix.substr(0, kJava.size()) != kJava || prefix.back() != '_') {
        return false;
    }
    for (std::size_t i = 0; i < className.size(); ++i) {
        const char c = className[i];
        if (c == '_' || prefix[kJava.size() + i] != (c == '/' ? '_' : c)) {
            return false;
        }
    }
    return true;
}

static_assert(isExportPrefixOf(host::kActivityClass, "Java_com_vantorelle_game_AppActivity_"),
              "the JNI exports below must follow the activity's class name");

}  // namespace

void nativeBannerReady() {}

void nativeVideoReady() {
    queueForMainThread([] { WbAdsVideoDelegate::getInstance()->onReady(); });
}

void nativeVideoReward() {
    queueForMainThread([] { WbAdsVideoDelegate::getInstance()->onCompleted(); });
}

}  // namespace vantorelle

extern "C" {

JNIEXPORT void JNICALL Java_com_vantorelle_game_AppActivity_bannerReady(JNIEnv*, jobject) {
    vantorelle::nativeBannerReady();
}

JNIEXPORT void JNICALL Java_com_vantorelle_game_AppActivity_videoReady(JNIEnv*, jobject) {
    vantorelle::nativeVideoReady();
}

JNIEXPORT void JNICALL Java_com_vantorelle_game_AppActivity_videoReward(JNIEnv*, jobject) {
    vantorelle::nativeVideoReward();
}

}  // extern "C"
