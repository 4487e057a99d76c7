// The browser's frame loop: one turn per animation frame the page is given, no sleeping. A
// hidden page gets no animation frames; what the game does in the background (save, pause the
// sound) runs when the host reports the page hidden.

#include <emscripten.h>

#include <cstdio>

#include "engine/director/Director.h"
#include "engine/platform/Application.h"
#include "engine/platform/ApplicationInternal.h"
#include "engine/platform/WebRun.h"

namespace engine {

// Runs the application as a callback, one turn per call, with its state in statics because the
// browser calls a plain function. start() prepares the delegate, router and window and registers
// turn(); each turn handles events, then draws either a background frame or a director frame.
// Quitting or reaching the frame limit leads to end(), which stops the callbacks and tells the
// delegate. handleNow() feeds the same router between turns.
class WebFrameLoop {
public:
    static void turn(void*) {
        Application* app = Application::getInstance();
        if (!app || ended) {
            return;
        }
        for (const InputEvent& event : app->window_->pollEvents()) {
            app->input_->handle(event);
        }
        for (const InputEvent& event : platform_internal::takePosted()) {
            app->input_->handle(event);
        }
        // quit() only sets a flag, so a quit arriving between turns takes effect here, once the
        // waiting events are handled.
        if (app->quitting_) {
            end();
            return;
        }
        Director& director = Director::getInstance();
        const double now = emscripten_get_now();
        const double interval =
            director.getAnimationInterval() > 0 ? director.getAnimationInterval() : 1.0 / 60.0;
        // The clock is in milliseconds and the step in seconds: 1000 to 1020 gives 0.02. With
        // frameClock set, each turn advances by exactly one interval, however long it really took.
        const float dt = frameClock ? float(interval) : float((now - last) / 1000.0);
        last = now;
        app->window_->prepareFrame();
        if (!director.isAnimating() || app->input_->isInBackground()) {
            // Swaps only when the callback drew something. These turns are not added to `frames`,
            // so they never use up maxFrames.
            if (app->options_.backgroundFrame && app->options_.backgroundFrame(dt)) {
                app->window_->swapBuffers();
            }
            return;
        }
        director.runFrame(dt);
        ++frames;
        app->window_->swapBuffers();
        if (app->options_.maxFrames > 0 && frames >= app->options_.maxFrames) {
            end();
        }
    }

    static void end() {
        Application* app = Application::getInstance();
        if (!app || ended) {
            return;
        }
        // Set before the delegate is called, so a second end(), even from inside
        // applicationWillTerminate, returns early and the delegate is told once.
        ended = true;
        emscripten_cancel_main_loop();
        platform_internal::setAcceptingPosts(false);
        app->delegate_.applicationWillTerminate();
    }

    // Skips the posted queue and handles the event before returning. A hidden page gets no turns,
    // so a queued event would wait until it is shown again.
    static void handleNow(const InputEvent& event) {
        Application* app = Application::getInstance();
        if (app && app->input_ && !ended) {
            app->input_->handle(event);
        }
    }

    static int start(Application& app, const RunOptions& options) {
        app.options_ = options;
        app.quitting_ = false;
        // The statics outlive a run, so each start resets them; frameClock is left alone and keeps
        // a choice made before the run.
        ended = false;
        frames = 0;
        Director& director = Director::getInstance();
        director.setPlatform(&app);
        app.delegate_.initGLContextAttributes(app.attributes_);
        app.input_ = std::make_unique<InputRouter>(InputRouter::Hooks{
            [&app] { app.delegate_.applicationDidEnterBackground(); },
            [&app] { app.delegate_.applicationWillEnterForeground(); }, [&app] { app.quit(); }});
        if (!app.delegate_.applicationDidFinishLaunching()) {
            return 1;
        }
        if (!app.window_ && !app.createWindow(app.options_.window.title)) {
            return 1;
        }
        platform_internal::setAcceptingPosts(true);
        // Taken just before the loop starts, so launch and window creation do not count in the
        // first step.
        last = emscripten_get_now();
        // Every animation frame; the call does not return (the page keeps the program alive).
        emscripten_set_main_loop_arg(&WebFrameLoop::turn, nullptr, 0, 1);
        return 0;
    }

    static inline bool ended = false;
    static inline unsigned long long frames = 0;
    static inline double last = 0;
    static inline bool frameClock = false;
};

int Application::run(const RunOptions& options) {
    return WebFrameLoop::start(*this, options);
}

void endWebRun() {
    WebFrameLoop::end();
}

void handleWebEventNow(const InputEvent& event) {
    WebFrameLoop::handleNow(event);
}

void setWebFrameClock(bool perFrame) {
    WebFrameLoop::frameClock = perFrame;
}

unsigned long long webFramesRun() {
    return WebFrameLoop::frames;
}

}  // namespace engine
