#pragma once

// Director: the one owner of the running scene and of the frame.
//   - scenes: run the first, replace the running one (takes effect at the next frame)
//   - the frame: main-thread queue, scheduler (timers, updates, actions), visit, pool drain
//   - the frame loop: start / stop, frame interval
//   - view: design resolution (fixed height), frame size, visible size, content scale
//   - device language
//   - hooks: a renderer and a platform plug in here

#include <functional>
#include <memory>
#include <optional>

#include "engine/core/Geometry.h"
#include "engine/core/RefPtr.h"
#include "engine/director/MainThreadQueue.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class Platform;
class Renderer;
class Scene;
class Scheduler;

// How the design resolution maps onto the frame.
enum class ResolutionPolicy {
    // The whole design height is visible; the visible width follows the frame's aspect ratio.
    FixedHeight,
};

enum class Language { Other, Chinese };

class Director {
public:
    // Created on first use (on the main thread); lives until destroyInstance.
    static Director& getInstance();
    // The director if one exists, else null (never creates one). Safe from any thread.
    static Director* peekInstance();
    // Ends the running scene (its exit hooks run), drops queued work and all listeners, timers
    // and actions, and drains the autorelease pool.
    static void destroyInstance();

    Scheduler& getScheduler() { return *scheduler_; }
    ActionManager& getActionManager() { return *actionManager_; }
    EventDispatcher& getEventDispatcher() { return *eventDispatcher_; }

    // --- scenes ----------------------------------------------------------------------------
    // With no scene running the scene enters at once; otherwise this is replaceScene.
    void runWithScene(Scene* scene);
    // Plain replacement at the start of the next frame: the old scene's exit hooks run and it
    // is cleaned up and released, then the new scene's enter hooks run. A later request in the
    // same frame wins. Null, or the running scene itself, is ignored.
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return runningScene_.get(); }
    // The scene waiting to replace the running one, if any.
    Scene* getNextScene() const { return nextScene_.get(); }

    // --- the frame -------------------------------------------------------------------------
    // Thread-safe: `function` runs on the main thread at the start of the next frame, after
    // everything queued before it.
    void performOnMainThread(std::function<void()> function);
    // Whether something handed over that way waits for the next frame. Thread-safe.
    bool hasQueuedMainThreadWork() const { return !queue_.empty(); }

    // One frame of dt seconds: the scene change, the main-thread queue, the scheduler, the
    // visit through the renderer, the pool drain. Does nothing while the loop is stopped.
    void runFrame(float dt);
    unsigned long long getTotalFrames() const { return totalFrames_; }

    void startAnimation();
    void stopAnimation();
    bool isAnimating() const { return animating_; }
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return animationInterval_; }

    // --- view ------------------------------------------------------------------------------
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    const Size& getDesignResolutionSize() const { return designSize_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }
    // The frame (window or screen) in pixels, set by the platform.
    void setFrameSize(float width, float height);
    const Size& getFrameSize() const { return frameSize_; }
    // The part of design space on screen: the design height, and the width the frame's aspect
    // ratio gives. Without a design size, the frame size; without either, nothing.
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const { return {}; }
    // Design points per frame pixel (the inverse of the view's scale).
    float getPointsPerPixel() const;
    // A frame position in pixels (origin top-left, y down) as a design point.
    Vec2 convertFrameToDesign(const Vec2& pixel) const;
    // Pixels per point of the chosen art (1 for hd, 2 for fhd); set by the game.
    void setContentScaleFactor(float factor);
    float getContentScaleFactor() const { return contentScaleFactor_; }

    // --- language --------------------------------------------------------------------------
    // The override if set, else the platform's language, else the process locale (LC_ALL,
    // LC_MESSAGES, LANG): Chinese for "zh...", Other for anything else.
    Language getCurrentLanguage() const;
    void setLanguageOverride(std::optional<Language> language) { languageOverride_ = language; }

    // --- hooks -----------------------------------------------------------------------------
    // Not owned; null restores the built-in renderer that draws nothing.
    void setRenderer(Renderer* renderer) { renderer_ = renderer; }
    Renderer& getRenderer() const;
    // True when something will draw (a window's renderer), false headless.
    bool hasRenderer() const { return renderer_ != nullptr; }
    // Not owned; may be null.
    void setPlatform(Platform* platform) { platform_ = platform; }
    Platform* getPlatform() const { return platform_; }

private:
    Director();
    ~Director();
    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

    void enterScene(Scene* scene);
    void exitRunningScene();
    void applyPendingScene();

    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actionManager_;
    std::unique_ptr<EventDispatcher> eventDispatcher_;
    std::unique_ptr<Renderer> nullRenderer_;
    MainThreadQueue queue_;

    RefPtr<Scene> runningScene_;
    RefPtr<Scene> nextScene_;

    bool animating_ = true;
    double animationInterval_ = 1.0 / 60.0;
    unsigned long long totalFrames_ = 0;

    Size designSize_;
    ResolutionPolicy policy_ = ResolutionPolicy::FixedHeight;
    Size frameSize_;
    float contentScaleFactor_ = 1;
    std::optional<Language> languageOverride_;

    Renderer* renderer_ = nullptr;
    Platform* platform_ = nullptr;
};

}  // namespace engine
