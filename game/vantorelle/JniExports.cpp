// The library's entry points for a Java host (host/jvm): the VM handed over when the library is
// loaded, and the native methods of the host activity class that start the game and pass on
// its lifecycle and keys. The video callbacks of the same class are in game/bridge.
//   nativeStart(resources, data, width, height, offscreen, windowScale, maxFrames, language,
//               serverUrl): runs the game on the calling thread until it ends; the exit code
//   nativePause, nativeResume: background and foreground
//   nativeBack, nativeMenu: the keys, pressed and released
//   nativeStop: ends the run
// All but nativeStart may come from any thread; each is false when no game is running.

#include <jni.h>

#include <functional>
#include <string>
#include <utility>

#include "engine/events/EventKeyboard.h"
#include "engine/host/JniBridge.h"
#include "engine/platform/Application.h"
#include "engine/platform/InputEvent.h"
#include "game/vantorelle/JniHostFrames.h"
#include "game/vantorelle/Vantorelle.h"

namespace {

std::function<bool(float)>& backgroundFrame() {
    static std::function<bool(float)> frame;
    return frame;
}

bool post(engine::InputEvent::Type type, engine::KeyCode key = engine::KeyCode::None) {
    engine::InputEvent event;
    event.type = type;
    event.key = key;
    return engine::Application::postEvent(event);
}

jboolean pressKey(engine::KeyCode key) {
    const bool down = post(engine::InputEvent::Type::KeyDown, key);
    return down && post(engine::InputEvent::Type::KeyUp, key) ? JNI_TRUE : JNI_FALSE;
}

jboolean asJava(bool value) {
    return value ? JNI_TRUE : JNI_FALSE;
}

}  // namespace

namespace vantorelle {

void setJniBackgroundFrame(std::function<bool(float dt)> frame) {
    backgroundFrame() = std::move(frame);
}

}  // namespace vantorelle

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    engine::JniBridge::setJavaVm(vm);
    // Loaded by a VM: the host's methods are Java methods from now on.
    engine::HostBridge::install(engine::JniBridge::getInstance());
    return JNI_VERSION_1_6;
}

JNIEXPORT jint JNICALL Java_com_vantorelle_game_AppActivity_nativeStart(
    JNIEnv* env, jobject activity, jstring resources, jstring data, jint width, jint height,
    jboolean offscreen, jfloat windowScale, jlong maxFrames, jstring language, jstring serverUrl) {
    if (engine::JniBridge* bridge = engine::JniBridge::getInstance()) {
        jclass activityClass = env->GetObjectClass(activity);
        bridge->useClassLoaderOf(env, activityClass);
        env->DeleteLocalRef(activityClass);
    }
    vantorelle::HostConfig config;
    config.resourceRoot = engine::JniBridge::toUtf8(env, resources);
    config.writableDirectory = engine::JniBridge::toUtf8(env, data);
    config.serverUrl = engine::JniBridge::toUtf8(env, serverUrl);
    const std::string lang = engine::JniBridge::toUtf8(env, language);
    if (lang == "zh") {
        config.language = engine::Language::Chinese;
    } else if (lang == "en") {
        config.language = engine::Language::Other;
    }
    engine::WindowOptions& window = config.run.window;
    window.frameSize = engine::Size(static_cast<float>(width), static_cast<float>(height));
    window.offscreen = offscreen == JNI_TRUE;
    window.windowScale = windowScale;
    config.run.maxFrames = maxFrames > 0 ? static_cast<unsigned long long>(maxFrames) : 0;
    config.run.backgroundFrame = backgroundFrame();
    return vantorelle::run(config);
}

JNIEXPORT jboolean JNICALL Java_com_vantorelle_game_AppActivity_nativePause(JNIEnv*, jobject) {
    return asJava(post(engine::InputEvent::Type::Background));
}

JNIEXPORT jboolean JNICALL Java_com_vantorelle_game_AppActivity_nativeResume(JNIEnv*, jobject) {
    return asJava(post(engine::InputEvent::Type::Foreground));
}

JNIEXPORT jboolean JNICALL Java_com_vantorelle_game_AppActivity_nativeBack(JNIEnv*, jobject) {
    return pressKey(engine::KeyCode::Back);
}

JNIEXPORT jboolean JNICALL Java_com_vantorelle_game_AppActivity_nativeMenu(JNIEnv*, jobject) {
    return pressKey(engine::KeyCode::Menu);
}

JNIEXPORT jboolean JNICALL Java_com_vantorelle_game_AppActivity_nativeStop(JNIEnv*, jobject) {
    return asJava(post(engine::InputEvent::Type::Quit));
}

}  // extern "C"
