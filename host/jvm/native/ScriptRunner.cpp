// libvantorellescript: the desktop host's script player for the Java host (ScriptRunner.java).
// It links the game library, so it drives the same director the game runs on.

#include <jni.h>

#include <memory>
#include <string>

#include "engine/host/JniBridge.h"
#include "host/desktop/FrameTap.h"
#include "host/desktop/Script.h"
#include "host/desktop/ScriptPlayer.h"

namespace {

using vantorelle::desktop::FrameTap;
using vantorelle::desktop::ScriptPlayer;

// Members are destroyed in reverse order, so the player goes before the tap it was built on.
struct Session {
    FrameTap tap;
    std::unique_ptr<ScriptPlayer> player;
};

// Keeps the session alive between the separate calls from Java; null before the first prepare()
// and after finish().
std::unique_ptr<Session>& session() {
    static std::unique_ptr<Session> current;
    return current;
}

}  // namespace

extern "C" {

// Returns null on success, or the reason as a Java string when the script cannot be loaded. A
// failed load leaves an earlier session in place, as session() is assigned only after the new
// player has started.
JNIEXPORT jstring JNICALL Java_com_vantorelle_game_ScriptRunner_prepare(
    JNIEnv* env, jclass, jstring script, jstring shots, jboolean quitAtEnd, jstring finalShot) {
    std::string error;
    auto steps = vantorelle::desktop::loadScript(engine::JniBridge::toUtf8(env, script), &error);
    if (!steps) {
        return engine::JniBridge::newString(env, error);
    }
    auto fresh = std::make_unique<Session>();
    ScriptPlayer::Options options;
    options.screenshotDirectory = engine::JniBridge::toUtf8(env, shots);
    options.quitAtEnd = quitAtEnd == JNI_TRUE;
    options.finalScreenshot = engine::JniBridge::toUtf8(env, finalShot);
    fresh->tap.attach();
    fresh->player = std::make_unique<ScriptPlayer>(std::move(*steps), options, fresh->tap);
    fresh->player->start();
    session() = std::move(fresh);
    return nullptr;
}

JNIEXPORT jboolean JNICALL Java_com_vantorelle_game_ScriptRunner_finish(JNIEnv*, jclass) {
    // Moving the session out empties the slot, so a second call finds nothing and returns false,
    // as does a call without a prepared script.
    std::unique_ptr<Session> done = std::move(session());
    // Read before the player is reset below, since the result goes with it.
    const bool failed = done && done->player->failed();
    if (done) {
        done->player.reset();
    }
    return failed ? JNI_TRUE : JNI_FALSE;
}

}  // extern "C"
