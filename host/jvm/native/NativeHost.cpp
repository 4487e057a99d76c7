// libvantorellehost: the Java host's native side (NativeHost.java), the desktop host's own parts
// run on the game's thread as the desktop host runs them: keys and clicks as a finger's touches
// (DesktopPlayInput), the rewarded video's cover over the game while it is in the background,
// the game clock the videos (SimulatedVideos.java) run on, and the script player. It links the
// game library, so it works on the same director the game runs on.

#include <SDL.h>
#include <jni.h>

#include <cstdio>
#include <limits>
#include <memory>
#include <string>

#include "engine/director/Director.h"
#include "engine/host/JniBridge.h"
#include "engine/scheduler/Scheduler.h"
#include "game/vantorelle/JniHostFrames.h"
#include "host/desktop/FrameTap.h"
#include "host/desktop/Script.h"
#include "host/desktop/ScriptPlayer.h"
#include "host/desktop/VideoCover.h"
#include "host/desktop/play/DesktopPlayInput.h"

namespace {

using vantorelle::desktop::DesktopPlayInput;
using vantorelle::desktop::FrameTap;
using vantorelle::desktop::ScriptPlayer;
using vantorelle::desktop::VideoCover;

// The system's report that the app leaves the screen or comes back, as a phone sends it when
// the video's screen takes over; the loop handles it on its next turn.
void sendApp(bool toBackground) {
    SDL_Event event{};
    event.type = toBackground ? SDL_APP_WILLENTERBACKGROUND : SDL_APP_DIDENTERFOREGROUND;
    if (SDL_PushEvent(&event) < 0) {
        std::fprintf(stderr, "vantorelle-jvm: cannot send the app %s: %s\n",
                     toBackground ? "to the background" : "back", SDL_GetError());
    }
}

class Session {
public:
    Session(JNIEnv* env, jobject videos) : videos_(env->NewGlobalRef(videos)) {
        env->GetJavaVM(&vm_);
        jclass type = env->GetObjectClass(videos);
        advance_ = env->GetMethodID(type, "advance", "(D)D");
        env->DeleteLocalRef(type);
    }

    ~Session() {
        player_.reset();
        vantorelle::setJniBackgroundFrame({});
        if (engine::Director* director = engine::Director::peekInstance()) {
            director->getScheduler().unscheduleAllForTarget(&cover_);
        }
        if (JNIEnv* env = currentEnv()) {
            env->DeleteGlobalRef(videos_);
        }
    }

    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool valid() const { return videos_ && advance_; }

    // As the desktop host's main() sets up its run, in the same order.
    void start(std::unique_ptr<ScriptPlayer::Options> scriptOptions,
               std::vector<vantorelle::desktop::ScriptStep> steps) {
        tap_.attach();
        tap_.setOverlay([this](engine::Renderer& renderer) { cover_.draw(renderer); });
        // The game clock runs with the game's frames (after the script's input, so a video
        // asked for in a frame covers that frame), and in the background only while the cover
        // is up.
        engine::Director::getInstance().getScheduler().scheduleUpdate(
            &cover_, std::numeric_limits<int>::min() + 2, [this](float dt) { advanceClock(dt); });
        vantorelle::setJniBackgroundFrame([this](float dt) {
            if (!cover_.isShown()) {
                return false;
            }
            advanceClock(dt);
            return cover_.isShown() && tap_.drawOverlayFrame();
        });
        if (scriptOptions) {
            player_ = std::make_unique<ScriptPlayer>(std::move(steps), *scriptOptions, tap_);
            player_->start();
        }
    }

    bool failed() const { return player_ && player_->failed(); }

private:
    JNIEnv* currentEnv() const {
        void* env = nullptr;
        return vm_ && vm_->GetEnv(&env, JNI_VERSION_1_6) == JNI_OK ? static_cast<JNIEnv*>(env)
                                                                   : nullptr;
    }

    // The videos' clock moved on by a frame, and the cover shown while one plays.
    void advanceClock(float dt) {
        JNIEnv* env = currentEnv();
        if (!env) {
            return;
        }
        const double remaining = env->CallDoubleMethod(videos_, advance_, double(dt));
        if (env->ExceptionCheck()) {
            env->ExceptionDescribe();
            env->ExceptionClear();
            std::fprintf(stderr, "vantorelle-jvm: the simulated videos failed\n");
            return;
        }
        if (remaining > 0) {
            if (!cover_.isShown()) {
                sendApp(true);
            }
            cover_.show(remaining);
        } else if (cover_.isShown()) {
            cover_.hide();
            sendApp(false);
        }
    }

    JavaVM* vm_ = nullptr;
    jobject videos_ = nullptr;
    jmethodID advance_ = nullptr;
    DesktopPlayInput playInput_;
    FrameTap tap_;
    VideoCover cover_;
    std::unique_ptr<ScriptPlayer> player_;
};

std::unique_ptr<Session>& session() {
    static std::unique_ptr<Session> current;
    return current;
}

}  // namespace

extern "C" {

JNIEXPORT jstring JNICALL Java_com_vantorelle_game_NativeHost_prepare(JNIEnv* env, jclass,
                                                                      jobject videos,
                                                                      jstring script, jstring shots,
                                                                      jboolean quitAtEnd,
                                                                      jstring finalShot) {
    session().reset();
    std::vector<vantorelle::desktop::ScriptStep> steps;
    std::unique_ptr<ScriptPlayer::Options> options;
    const std::string scriptPath = engine::JniBridge::toUtf8(env, script);
    if (!scriptPath.empty()) {
        std::string error;
        auto loaded = vantorelle::desktop::loadScript(scriptPath, &error);
        if (!loaded) {
            return engine::JniBridge::newString(env, error);
        }
        steps = std::move(*loaded);
        options = std::make_unique<ScriptPlayer::Options>();
        options->screenshotDirectory = engine::JniBridge::toUtf8(env, shots);
        options->quitAtEnd = quitAtEnd == JNI_TRUE;
        options->finalScreenshot = engine::JniBridge::toUtf8(env, finalShot);
    }
    auto fresh = std::make_unique<Session>(env, videos);
    if (env->ExceptionCheck() || !fresh->valid()) {
        env->ExceptionClear();
        return engine::JniBridge::newString(env, "the simulated videos have no advance(double)");
    }
    fresh->start(std::move(options), std::move(steps));
    session() = std::move(fresh);
    return nullptr;
}

JNIEXPORT jboolean JNICALL Java_com_vantorelle_game_NativeHost_finish(JNIEnv*, jclass) {
    std::unique_ptr<Session> done = std::move(session());
    return done && done->failed() ? JNI_TRUE : JNI_FALSE;
}

}  // extern "C"
