/*
 * Drives the engine frame by frame around one running scene and at most one waiting to replace it.
 * A replacement is only noted when asked for and carried out at the start of the next frame, so
 * code in the middle of a frame can request one without losing the scene it runs in. After that
 * come the queued callables, the scheduler, which also advances the actions, and the drawing. The
 * visible size and the point scale are worked out on demand from the frame and design sizes, so
 * these can be set in either order.
 */
#include "engine/director/Director.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/actions/ActionManager.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/Log.h"
#include "engine/director/Platform.h"
#include "engine/events/EventDispatcher.h"
#include "engine/nodes/Renderer.h"
#include "engine/nodes/Scene.h"
#include "engine/scheduler/Scheduler.h"

namespace engine {

namespace {

// Atomic: worker threads (HTTP responses, host callbacks) look the director up to queue work.
std::atomic<Director*> instance{nullptr};

// After the game's own updates, so actions see this frame's changes.
constexpr int kActionManagerPriority = 1 << 30;

// Only the first two letters count, in either case: "zh_CN.UTF-8" and "ZH-Hant" match, while "z"
// is too short to be indexed.
bool isChineseCode(const std::string& code) {
    return code.size() >= 2 && (code[0] == 'z' || code[0] == 'Z') &&
           (code[1] == 'h' || code[1] == 'H');
}

}  // namespace

Director& Director::getInstance() {
    if (!instance) {
        instance = new Director();
    }
    return *instance;
}

Director* Director::peekInstance() {
    return instance;
}

void Director::destroyInstance() {
    Director* director = instance;
    if (!director) {
        return;
    }
    // The scene goes first, while the scheduler, actions and dispatcher still exist for its exit
    // hooks and cleanup to use.
    director->exitRunningScene();
    director->nextScene_ = nullptr;
    director->queue_.clear();
    director->eventDispatcher_->removeAllEventListeners();
    director->actionManager_->removeAllActions();
    director->scheduler_->unscheduleAll();
    // Objects released here may still reach the director from their destructors.
    AutoreleasePool::getInstance().drain();
    // Cleared before the delete, so peekInstance gives null while the members are being destroyed.
    // The second drain then frees what that destruction left in the pool.
    instance.store(nullptr);
    delete director;
    AutoreleasePool::getInstance().drain();
}

Director::Director()
    : scheduler_(std::make_unique<Scheduler>()),
      actionManager_(std::make_unique<ActionManager>()),
      eventDispatcher_(std::make_unique<EventDispatcher>()),
      nullRenderer_(std::make_unique<Renderer>()) {
    ActionManager* actions = actionManager_.get();
    // The action manager is an ordinary scheduler update, so unscheduleAll stops actions too. The
    // lambda holds the manager itself, not the director.
    scheduler_->scheduleUpdate(actions, kActionManagerPriority,
                               [actions](float dt) { actions->update(dt); });
}

// Defined here because the header only declares the member types, and unique_ptr needs them
// complete to delete them.
Director::~Director() = default;

// --- scenes ---------------------------------------------------------------------------------

void Director::runWithScene(Scene* scene) {
    if (!scene) {
        logWarning("runWithScene: null scene ignored");
        return;
    }
    if (runningScene_) {
        replaceScene(scene);
        return;
    }
    enterScene(scene);
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        logWarning("replaceScene: null scene ignored");
        return;
    }
    // Asking for the running scene also cancels a waiting one: with A running, replaceScene(B)
    // followed by replaceScene(A) keeps A and lets B go.
    if (scene == runningScene_.get()) {
        nextScene_ = nullptr;
        return;
    }
    nextScene_ = scene;
}

void Director::enterScene(Scene* scene) {
    // Set before onEnter, so the hooks already find this scene as the running one.
    runningScene_ = scene;
    scene->onEnter();
    // The hooks may already have asked for another scene; the new one still finishes entering.
    if (runningScene_.get() == scene && scene->isRunning()) {
        scene->onEnterTransitionFinished();
    }
}

void Director::exitRunningScene() {
    // The local reference keeps the scene alive through its own exit hooks and cleanup, during
    // which getRunningScene gives null. It is let go on return.
    RefPtr<Scene> old = std::move(runningScene_);
    runningScene_ = nullptr;
    if (!old) {
        return;
    }
    if (old->isRunning()) {
        old->onExitTransitionStarted();
        old->onExit();
    }
    old->cleanup();
}

void Director::applyPendingScene() {
    if (!nextScene_) {
        return;
    }
    // Emptied before any hook runs, so a scene requested from an exit or enter hook is kept for
    // the following frame instead of being overwritten.
    RefPtr<Scene> next = std::move(nextScene_);
    nextScene_ = nullptr;
    exitRunningScene();
    enterScene(next.get());
}

// --- the frame ------------------------------------------------------------------------------

void Director::performOnMainThread(std::function<void()> function) {
    queue_.push(std::move(function));
}

void Director::runFrame(float dt) {
    if (!animating_) {
        return;
    }
    // The negated test also catches NaN. A bad dt does not skip the frame; it runs with time
    // standing still.
    if (!(dt >= 0) || !std::isfinite(dt)) {
        dt = 0;
    }
    ++totalFrames_;
    // The scene change comes before the queue, so queued callables meet the new scene. A
    // replacement they ask for waits for the next frame.
    applyPendingScene();
    queue_.runPending();
    scheduler_->update(dt);
    // Read only now, since the steps above may have changed it. Without a scene the queue and
    // timers still run, and only the drawing is left out.
    if (Scene* scene = runningScene_.get()) {
        Renderer& renderer = getRenderer();
        renderer.beginFrame(getVisibleSize());
        scene->visit(renderer, AffineTransform::identity());
        renderer.endFrame();
    }
    // Last, so objects autoreleased during the frame stay valid until its end.
    AutoreleasePool::getInstance().drain();
}

void Director::startAnimation() {
    // The loop counts as started from construction, so a first call changes nothing and the
    // platform is not told.
    if (animating_) {
        return;
    }
    animating_ = true;
    if (platform_) {
        platform_->onAnimationStateChanged(true);
    }
}

void Director::stopAnimation() {
    if (!animating_) {
        return;
    }
    // Set before the platform is told, so isAnimating already gives the new state there. While
    // stopped, runFrame returns at once: queued callables wait and the pool is not drained.
    animating_ = false;
    if (platform_) {
        platform_->onAnimationStateChanged(false);
    }
}

void Director::setAnimationInterval(double seconds) {
    if (!(seconds > 0)) {
        logWarning("setAnimationInterval: the interval must be positive; ignored");
        return;
    }
    animationInterval_ = seconds;
    if (platform_) {
        platform_->onAnimationIntervalChanged(seconds);
    }
}

// --- view -----------------------------------------------------------------------------------

void Director::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    if (!(width > 0) || !(height > 0)) {
        logWarning("setDesignResolutionSize: the size must be positive; ignored");
        return;
    }
    designSize_ = Size(width, height);
    policy_ = policy;
}

void Director::setFrameSize(float width, float height) {
    if (!(width > 0) || !(height > 0)) {
        logWarning("setFrameSize: the size must be positive; ignored");
        return;
    }
    frameSize_ = Size(width, height);
}

Size Director::getVisibleSize() const {
    if (designSize_.isEmpty()) {
        return frameSize_;
    }
    if (frameSize_.isEmpty()) {
        return designSize_;
    }
    // The design width plays no part. For a design height of 1366, a 1920 x 1080 frame shows about
    // 2428.4 points across.
    return {frameSize_.width * designSize_.height / frameSize_.height, designSize_.height};
}

float Director::getPointsPerPixel() const {
    if (designSize_.isEmpty() || frameSize_.isEmpty()) {
        return 1;
    }
    return designSize_.height / frameSize_.height;
}

Vec2 Director::convertFrameToDesign(const Vec2& pixel) const {
    const float scale = getPointsPerPixel();
    // Flips y: with a 1080 x 1920 frame and design height 1366, pixel (540, 1920) at the bottom
    // edge becomes about (384.2, 0). Without a frame size the scale is 1 and the visible height
    // serves for the flip.
    const float frameHeight = frameSize_.isEmpty() ? getVisibleSize().height : frameSize_.height;
    return {pixel.x * scale, (frameHeight - pixel.y) * scale};
}

void Director::setContentScaleFactor(float factor) {
    if (!(factor > 0)) {
        logWarning("setContentScaleFactor: the factor must be positive; ignored");
        return;
    }
    contentScaleFactor_ = factor;
}

// --- language -------------------------------------------------------------------------------

Language Director::getCurrentLanguage() const {
    if (languageOverride_) {
        return *languageOverride_;
    }
    std::string code;
    if (platform_) {
        code = platform_->getLanguageCode();
    }
    if (code.empty()) {
        // The first variable that is not empty decides: LC_ALL=C ends the search with Other even
        // if LANG is "zh_CN.UTF-8".
        for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* value = std::getenv(variable);
            if (value && *value) {
                code = value;
                break;
            }
        }
    }
    return isChineseCode(code) ? Language::Chinese : Language::Other;
}

// --- hooks ----------------------------------------------------------------------------------

Renderer& Director::getRenderer() const {
    return renderer_ ? *renderer_ : *nullRenderer_;
}

}  // namespace engine
