#include "game/vantorelle/Vantorelle.h"

#include <cstdio>
#include <memory>

#include "engine/storage/FileUtils.h"
#include "game/app/GameApp.h"
#include "vantorelle/BuildSettings.h"

namespace vantorelle {

namespace {

// The application object lives for the process; a new run replaces it.
std::unique_ptr<GameApp>& applicationOwner() {
    static std::unique_ptr<GameApp> owner;
    return owner;
}

// The one line the game writes to the system log, tagged "main" (stderr on the desktop).
void logStart(const HostConfig& config) {
    std::fprintf(stderr, "main: Vantorelle %s starting, resources %s\n", settings::kVersion,
                 config.resourceRoot.empty() ? "." : config.resourceRoot.c_str());
}

}  // namespace

int run(const HostConfig& config) {
    logStart(config);
    engine::Director& director = engine::Director::getInstance();
    // Known before the view exists, so the launch can tell a tall screen at once.
    director.setFrameSize(config.run.window.frameSize.width, config.run.window.frameSize.height);
    director.setLanguageOverride(config.language);
    if (!config.writableDirectory.empty()) {
        engine::FileUtils::getInstance()->setWritablePath(config.writableDirectory);
    }

    std::unique_ptr<GameApp>& owner = applicationOwner();
    owner.reset();
    owner = std::make_unique<GameApp>(
        GameApp::Options{config.resourceRoot, config.serverUrl, config.onFirstScene});
    engine::Application application(*owner);
    return application.run(config.run);
}

}  // namespace vantorelle
