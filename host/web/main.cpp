// vantorelle (web): the browser host. Runs the game library in the page's canvas with the
// content preloaded at /res and the data folder at /data (kept in IndexedDB by the page's
// script, boot.js), answers the game's host calls (WebHostServices), and hands the frame loop
// to the browser. The page reports its life to the exports at the end of this file.

#include <emscripten.h>

#include <limits>
#include <memory>
#include <string>

#include "engine/director/Director.h"
#include "engine/platform/Application.h"
#include "engine/platform/InputEvent.h"
#include "engine/platform/WebRun.h"
#include "engine/scheduler/Scheduler.h"
#include "game/common/CommonUtils.h"
#include "game/vantorelle/Vantorelle.h"
#include "host/desktop/FrameTap.h"
#include "host/desktop/VideoCover.h"
#include "host/desktop/play/DesktopPlayInput.h"
#include "host/web/WebHostServices.h"
#include "host/web/WebPage.h"
#include "vantorelle/BuildSettings.h"

namespace {

using namespace vantorelle;

constexpr const char* kResourceRoot = "/res";
constexpr const char* kDataDirectory = "/data";

// What lives for the page's life: the frame loop never returns to main.
struct WebHost {
    std::unique_ptr<web::WebHostServices> services;
    desktop::VideoCover cover;
    desktop::FrameTap tap;
    // Keys and clicks on the play scene, as the touches a finger would make (the desktop's).
    desktop::DesktopPlayInput playInput;
    bool firstScene = false;
    unsigned long long frames = 0;
};

WebHost* host = nullptr;

void postToGame(engine::InputEvent::Type type, engine::KeyCode key = engine::KeyCode::None) {
    engine::InputEvent event;
    event.type = type;
    event.key = key;
    engine::Application::postEvent(event);
}

void handleNow(engine::InputEvent::Type type) {
    engine::InputEvent event;
    event.type = type;
    engine::handleWebEventNow(event);
}

}  // namespace

int main() {
    const web::PageViewport viewport = web::pageViewport();
    // Known before the host's screens and the game start, as on the desktop.
    engine::Director::getInstance().setFrameSize(viewport.frame.width, viewport.frame.height);
    host = new WebHost();

    HostConfig config;
    config.resourceRoot = kResourceRoot;
    config.writableDirectory = kDataDirectory;
    config.serverUrl = web::pageServerUrl(settings::kServerUrl);
    const std::string language = web::pageParameter("lang");
    if (language == "zh") {
        config.language = engine::Language::Chinese;
    } else if (language == "en") {
        config.language = engine::Language::Other;
    }
    // Scripted runs (the browser tests) play on the frame clock.
    engine::setWebFrameClock(web::pageParameter("clock") == "frames");
    engine::WindowOptions& window = config.run.window;
    window.title = "Vantorelle";
    window.frameSize = viewport.frame;
    // The canvas is the frame in CSS pixels; its drawing buffer has the device's pixels.
    window.windowScale = 1 / viewport.pixelRatio;
    window.highDpi = true;

    desktop::VideoOptions videos;
    // The game's frames drive the videos, as in the desktop host's scripted runs.
    videos.gameClock = true;
    host->services = std::make_unique<web::WebHostServices>(kDataDirectory, videos);
    host->services->setExitHandler([] {
        engine::endWebRun();
        web::leavePage();
    });
    host->services->setNoticeHandler(
        [](const std::string& message) { CommonUtils::showMsg(message, 2.5f); });
    // While a video plays the game is in the background under the cover, as on a phone.
    host->services->setVideoProgressHandler([](double remaining, double) {
        if (remaining > 0) {
            if (!host->cover.isShown()) {
                postToGame(engine::InputEvent::Type::Background);
            }
            host->cover.show(remaining);
        } else if (host->cover.isShown()) {
            host->cover.hide();
            postToGame(engine::InputEvent::Type::Foreground);
        }
    });

    host->tap.attach();
    host->tap.setOverlay([](engine::Renderer& renderer) { host->cover.draw(renderer); });
    engine::Director::getInstance().getScheduler().scheduleUpdate(
        &host->cover, std::numeric_limits<int>::min() + 2,
        [](float dt) { host->services->advanceGameClock(dt); });
    config.run.backgroundFrame = [](float dt) {
        if (!host->cover.isShown()) {
            return false;
        }
        host->services->advanceGameClock(dt);
        return host->cover.isShown() && host->tap.drawOverlayFrame();
    };
    host->tap.addAfterFrame([] { web::reportFrame(++host->frames, host->firstScene); });
    config.onFirstScene = [] { host->firstScene = true; };

    return vantorelle::run(config);
}

// The page's reports (boot.js).
extern "C" {

// The page was hidden (another tab, the home screen) or shown again.
EMSCRIPTEN_KEEPALIVE void vantorelle_page_visible(int visible) {
    handleNow(visible ? engine::InputEvent::Type::Foreground
                      : engine::InputEvent::Type::Background);
}

// The page goes away (closed, reloaded, navigated from): the quit sequence, now.
EMSCRIPTEN_KEEPALIVE void vantorelle_page_closing() {
    engine::endWebRun();
}

// The browser's back gesture: the back key.
EMSCRIPTEN_KEEPALIVE void vantorelle_page_back() {
    postToGame(engine::InputEvent::Type::KeyDown, engine::KeyCode::Back);
    postToGame(engine::InputEvent::Type::KeyUp, engine::KeyCode::Back);
}
}
