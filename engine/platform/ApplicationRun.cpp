// The desktop's frame loop: the application's own loop, sleeping between frames.

#include <chrono>
#include <cstdio>
#include <thread>

#include "engine/director/Director.h"
#include "engine/platform/Application.h"
#include "engine/platform/ApplicationInternal.h"
#include "engine/render/Image.h"

namespace engine {

using platform_internal::setAcceptingPosts;
using platform_internal::takePosted;

// Launches the delegate, then repeats one turn until something quits or the frame limit is
// reached: window events, posted events, then either a background turn or a director frame
// followed by a swap and a sleep. The router's hooks lead back to the delegate and to quit(), so
// handling an event can end the run. Posting is open only while the loop turns. Afterwards the
// screenshot is written and the delegate is told last, whether or not the write succeeded.
int Application::run(const RunOptions& options) {
    options_ = options;
    quitting_ = false;
    Director& director = Director::getInstance();
    director.setPlatform(this);
    delegate_.initGLContextAttributes(attributes_);
    input_ = std::make_unique<InputRouter>(InputRouter::Hooks{
        [this] { delegate_.applicationDidEnterBackground(); },
        [this] { delegate_.applicationWillEnterForeground(); }, [this] { quit(); }});
    if (!delegate_.applicationDidFinishLaunching()) {
        return 1;
    }
    if (!window_ && !createWindow(options_.window.title)) {
        return 1;
    }
    using Clock = std::chrono::steady_clock;
    const bool offscreen = window_->isOffscreen();
    auto last = Clock::now();
    auto next = last;
    unsigned long long frames = 0;
    Image screenshot;
    setAcceptingPosts(true);
    while (!quitting_) {
        for (const InputEvent& event : window_->pollEvents()) {
            input_->handle(event);
        }
        for (const InputEvent& event : takePosted()) {
            input_->handle(event);
        }
        // An event just handled may have called quit(); leaving here avoids drawing one more
        // frame.
        if (quitting_) {
            break;
        }
        const double interval =
            director.getAnimationInterval() > 0 ? director.getAnimationInterval() : 1.0 / 60.0;
        if (!director.isAnimating() || input_->isInBackground()) {
            const auto now = Clock::now();
            const float dt =
                offscreen ? float(interval) : std::chrono::duration<float>(now - last).count();
            // Background turns use up their own time, so the first game frame afterwards does not
            // receive the whole pause as one large step.
            last = now;
            if (options_.backgroundFrame) {
                window_->prepareFrame();
                if (options_.backgroundFrame(dt)) {
                    window_->swapBuffers();
                    if (!offscreen) {
                        std::this_thread::sleep_for(std::chrono::duration<double>(interval));
                    }
                    // Restarts the pacing from here, since this branch slept for a plain interval
                    // without advancing the deadline.
                    next = Clock::now();
                    continue;
                }
            }
            // Nothing to draw: sleep until the window has news.
            window_->waitForEvent(100);
            last = next = Clock::now();
            continue;
        }
        const auto now = Clock::now();
        // Offscreen frames advance by exactly one interval, so runs repeat exactly.
        const float dt =
            offscreen ? float(interval) : std::chrono::duration<float>(now - last).count();
        last = now;
        window_->prepareFrame();
        director.runFrame(dt);
        ++frames;
        // Only director frames count towards the limit; background turns do not. With maxFrames 3,
        // the third runFrame sets this, and the loop ends after that frame is shown.
        const bool lastFrame = options_.maxFrames > 0 && frames >= options_.maxFrames;
        // Read before the swap: the back buffer is undefined afterwards.
        if (lastFrame && !options_.screenshotPath.empty()) {
            screenshot = window_->capture();
        }
        window_->swapBuffers();
        if (lastFrame) {
            break;
        }
        if (!offscreen) {
            // The deadline moves by whole intervals, so the time spent drawing is taken off the
            // sleep. At 1/60 s, a frame that took 5 ms sleeps about 11.7 ms; one that took 40 ms
            // has missed its deadline and goes on at once.
            next += std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(interval));
            if (next < Clock::now()) {
                next = Clock::now();  // fell behind: do not try to catch up
            }
            std::this_thread::sleep_until(next);
        }
    }
    setAcceptingPosts(false);
    int code = 0;
    if (!options_.screenshotPath.empty()) {
        // Still empty when the run ended by quitting and not at the frame limit.
        if (screenshot.isEmpty()) {
            screenshot = window_->capture();
        }
        if (!screenshot.savePng(options_.screenshotPath)) {
            std::fprintf(stderr, "vantorelle: cannot write %s\n", options_.screenshotPath.c_str());
            code = 1;
        }
    }
    delegate_.applicationWillTerminate();
    return code;
}

}  // namespace engine
