#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/platform/Application.h"

namespace engine {
class Scene;
}

namespace vantorelle {

// The application object the engine starts: the launch (view, search paths, sounds, sprite
// sheets, the scene flow, the first LoadingScene leading to the level map), and going to the
// background and coming back. Main thread.
class GameApp : public engine::ApplicationDelegate {
public:
    // The event the running scene hears when the app goes to the background (it saves).
    static constexpr const char* kEnterBackgroundEvent = "ApplicationEnterBackground";

    static constexpr float kDesignWidth = 768;
    static constexpr float kDesignHeight = 1366;
    static constexpr float kTallDesignHeight = 1663;

    struct Options {
        // The folder holding sound/, data/, hd/ and fhd/; empty: those folders are looked up
        // relative to the current directory.
        std::string resourceRoot;
        // The game server's base URL; empty: the build's setting.
        std::string serverUrl;
        // Called once, on the main thread at the start of the frame that first shows the scene
        // the launch leads to.
        std::function<void()> onFirstScene;
    };

    GameApp() = default;
    explicit GameApp(Options options) : options_(std::move(options)) {}

    // The design size for the director's frame: 768 x 1366, or 768 x 1663 on a tall screen.
    static engine::Size designSize();
    // "sound", "data", then "fhd" when the frame is wider than the design (the 2x art) or "hd",
    // each under `resourceRoot` when it is not empty.
    static std::vector<std::string> searchPaths(const std::string& resourceRoot);
    // The scene the launch leads to: the level map with its default focus.
    static engine::Scene* createFirstScene();

    void initGLContextAttributes(engine::GLContextAttributes& attributes) override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void applicationWillTerminate() override;

private:
    Options options_;
    // A host may report the same change twice; each change is handled once.
    bool inBackground_ = false;
};

}  // namespace vantorelle
