#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/director/Platform.h"
#include "engine/platform/InputRouter.h"
#include "engine/platform/Window.h"

namespace engine {

// The game's side of the application: called by Application::run.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    // Before any window exists: the GL context the window will ask for.
    virtual void initGLContextAttributes(GLContextAttributes& attributes) { (void)attributes; }
    // Once, at launch; false ends the run. May create the window (Application::createWindow).
    virtual bool applicationDidFinishLaunching() = 0;
    // The window was minimised or the system sent the app away, and back again.
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    // The run is ending, whatever ends it (the window closed, a quit event or signal, quit(),
    // the frame limit): the last chance to keep what the player did.
    virtual void applicationWillTerminate() {}
};

struct RunOptions {
    WindowOptions window;
    // Offscreen runs stop after this many frames (0: run until the window closes).
    unsigned long long maxFrames = 0;
    // After the last frame, the frame is written here as PNG (empty: none).
    std::string screenshotPath;
    // Called on every turn of the loop while the game is in the background or not animating,
    // with the time since the last turn (a frame interval when offscreen); true when it drew a
    // frame of its own (what covers the game), which is then shown. Without it, or while it
    // draws nothing, the loop sleeps until the window has news.
    std::function<bool(float dt)> backgroundFrame;
};

// Hosts the director in an SDL window: creates the window, runs the frame loop at the
// director's frame interval, feeds input through an InputRouter and reports background and
// foreground to the delegate. One at a time; main thread.
class Application : public Platform {
public:
    explicit Application(ApplicationDelegate& delegate);
    ~Application() override;

    // The running application, or null.
    static Application* getInstance();

    // Launches the delegate and loops until the window closes or `maxFrames` ran, then tells the
    // delegate the run ends. Returns the process exit code: 0, or 1 when launch fails or no
    // window could be made.
    int run(const RunOptions& options);
    void quit() { quitting_ = true; }
    // From any thread: the event is handled on the main thread before the next frame, as if the
    // window had reported it (a host's lifecycle, its back and menu keys, its stop). Also while
    // in the background, when no frame runs. False when no application is running.
    static bool postEvent(const InputEvent& event);

    // Makes the window (the view) from the run options with this title, unless one exists.
    // Null, with a message on stderr, when it cannot be made.
    Window* createWindow(const std::string& title);
    Window* getWindow() const { return window_.get(); }

    void onAnimationStateChanged(bool animating) override;
    void onAnimationIntervalChanged(double seconds) override;
    std::string getLanguageCode() const override;

private:
    // The browser's frame loop (ApplicationRunWeb.cpp) drives the application turn by turn.
    friend class WebFrameLoop;

    ApplicationDelegate& delegate_;
    RunOptions options_;
    GLContextAttributes attributes_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<InputRouter> input_;
    bool quitting_ = false;
};

}  // namespace engine
