/*
 * Launches the game and carries it into and out of the background. Launching wires the progress
 * hooks, sets up window, paths and resolution, loads sounds and sprite sheets, contacts the
 * server, and then runs a loading screen whose prepare step builds the first scene. The order
 * matters, because later steps use what earlier ones set. Going to the background and returning
 * are paired through inBackground_, so a repeated call does nothing.
 */
#include "game/app/GameApp.h"

#include <array>

#include "engine/director/Director.h"
#include "engine/drawing/SpriteFrameCache.h"
#include "engine/events/EventDispatcher.h"
#include "engine/render/Image.h"
#include "engine/storage/FileUtils.h"
#include "game/app/LoadingScene.h"
#include "game/app/SceneFlow.h"
#include "game/common/AudioEngine.h"
#include "game/common/CommonUtils.h"
#include "game/common/LocalLanguage.h"
#include "game/map/MenuScene.h"
#include "game/online/Player.h"
#include "game/progress/InfoUtils.h"

namespace vantorelle {

namespace {

constexpr const char* kViewTitle = "Vantorelle";
constexpr float kFrameInterval = 1.0f / 60.0f;
constexpr float kFullHdScale = 2.0f;
// A key for localizedString, not the text that is shown.
constexpr const char* kUnreadableText = "ProgressUnreadable";
constexpr float kUnreadableSeconds = 4;

constexpr const char* kMusic = "bgm";
constexpr std::array kEffects{"black",    "blank", "check",   "click",  "coin_in",
                              "coin_out", "hint",  "lottery", "result", "white"};
// Names without a folder: the search paths decide whether the hd or the fhd folder supplies them.
constexpr std::array kSpriteSheets{"texture.plist", "texturemap.plist", "texturemapbg.plist"};

}  // namespace

engine::Size GameApp::designSize() {
    return {kDesignWidth, CommonUtils::designiPhoneX() ? kTallDesignHeight : kDesignHeight};
}

// A root of "res" and one of "res/" both give res/sound, res/data and res/hd or res/fhd; an empty
// root leaves the folders relative. The frame width is read here, so the frame must be known
// before the call.
std::vector<std::string> GameApp::searchPaths(const std::string& resourceRoot) {
    const bool fullHd = engine::Director::getInstance().getFrameSize().width > kDesignWidth;
    std::vector<std::string> paths{"sound", "data", fullHd ? "fhd" : "hd"};
    if (!resourceRoot.empty()) {
        const std::string root = resourceRoot.back() == '/' ? resourceRoot : resourceRoot + "/";
        for (std::string& path : paths) {
            path = root + path;
        }
    }
    return paths;
}

// Called from the loading screen's prepare step, so the scene is not built during launch itself.
engine::Scene* GameApp::createFirstScene() {
    return MenuScene::create();
}

// Starts from a default value, so fields not set below do not keep what the caller had in them.
void GameApp::initGLContextAttributes(engine::GLContextAttributes& attributes) {
    attributes = engine::GLContextAttributes{};
    attributes.red = attributes.green = attributes.blue = attributes.alpha = 8;
    attributes.depth = 24;
    attributes.stencil = 8;
    attributes.samples = 0;
}

bool GameApp::applicationDidFinishLaunching() {
    // Every info token includes the device identifier: wire it before anything reads an info.
    InfoUtils::setDeviceIdSource([] { return CommonUtils::getDeviceUID(); });
    // Infos are first read while a loading screen builds the next scene: the toast waits for
    // the frame that shows that scene.
    InfoUtils::setUnreadableHandler([] {
        engine::Director::getInstance().performOnMainThread([] {
            CommonUtils::showMsg(LocalLanguage::getInstance()->localizedString(kUnreadableText),
                                 kUnreadableSeconds);
        });
    });

    engine::Director& director = engine::Director::getInstance();
    // A desktop or phone host runs us in its window; tests drive the director headless.
    if (engine::Application* app = engine::Application::getInstance()) {
        // A window the host already made is kept. If none can be created, the launch stops before
        // any resource is loaded.
        if (!app->getWindow() && !app->createWindow(kViewTitle)) {
            return false;
        }
    }
    // After the view exists, so that its frame decides when the host did not set one before.
    const engine::Size design = designSize();
    director.setAnimationInterval(kFrameInterval);

    engine::FileUtils::getInstance()->setSearchPaths(searchPaths(options_.resourceRoot));
    // The same test as in searchPaths: the fhd folder goes with the scale factor 2. Change both
    // together, or pictures and scale no longer match.
    if (director.getFrameSize().width > kDesignWidth) {
        director.setContentScaleFactor(kFullHdScale);
    }
    director.setDesignResolutionSize(design.width, design.height,
                                     engine::ResolutionPolicy::FixedHeight);

    AudioEngine::setEffectsEnable(CommonUtils::getSoundAvailable());
    AudioEngine::setBackgroundMusicEnable(CommonUtils::getMusicAvailable());
    AudioEngine::preloadBackgroundMusic(kMusic);
    for (const char* effect : kEffects) {
        AudioEngine::preloadEffect(effect);
    }

    // Set before the sheets are added, so that it already holds when their images load.
    engine::Image::setCompressedImagesHavePremultipliedAlpha(true);
    for (const char* sheet : kSpriteSheets) {
        engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(sheet);
    }

    // Must come before the handshake, which would otherwise go out without this address. An empty
    // option leaves Player's setting untouched.
    if (!options_.serverUrl.empty()) {
        Player::setServerUrl(options_.serverUrl);
    }
    Player::serverHandshake();
    CommonUtils::scheduleLocalNotification();
    CommonUtils::appInstalledRegist();

    // Connected before any scene runs, so the first one already finds the flow in place.
    connectSceneFlow();
    LoadingScene* loading = LoadingScene::create();
    if (!loading) {
        return false;
    }
    // Runs later, from the loading screen. The callback is copied out of options_, so the step
    // does not depend on this object; the scene is captured as a plain pointer because the step is
    // handed to that same scene.
    loading->setPrepareStep([loading, onFirstScene = options_.onFirstScene] {
        loading->setNextScene(createFirstScene());
        if (onFirstScene) {
            // Queued work runs right after the scene change of the next frame.
            engine::Director::getInstance().performOnMainThread(onFirstScene);
        }
    });
    director.runWithScene(loading);
    // A launch counts as foreground, so the next move to the background is carried out in full.
    inBackground_ = false;
    return true;
}

// May be called twice, since termination also comes through here; the flag keeps the second call
// from repeating the event and the disconnect.
void GameApp::applicationDidEnterBackground() {
    if (inBackground_) {
        return;
    }
    inBackground_ = true;
    engine::Director& director = engine::Director::getInstance();
    director.stopAnimation();
    AudioEngine::pauseBackgroundMusic();
    AudioEngine::pauseAllEffects();
    // Sent before serverDisconnect, so the connection is not yet closed when the event goes out.
    director.getEventDispatcher().dispatchCustomEvent(kEnterBackgroundEvent);
    Player::serverDisconnect();
}

// The process ends without coming back: what going to the background keeps is kept now.
void GameApp::applicationWillTerminate() {
    applicationDidEnterBackground();
}

// Undoes the steps of going to the background. Without such a move before it, as right after
// launch, it returns at once, so the launch's handshake is not repeated.
void GameApp::applicationWillEnterForeground() {
    if (!inBackground_) {
        return;
    }
    inBackground_ = false;
    engine::Director::getInstance().startAnimation();
    AudioEngine::resumeBackgroundMusic();
    AudioEngine::resumeAllEffects();
    Player::serverHandshake();
    CommonUtils::scheduleLocalNotification();
}

}  // namespace vantorelle
