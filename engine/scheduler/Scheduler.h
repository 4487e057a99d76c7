#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace engine {

// Keyed timers and per-frame updates, grouped by an opaque target (a node, or any object of a
// service that owns no node). A target's timers and updates pause and resume together; a key
// is unique per target, so scheduling an existing key replaces that timer.
//
// Everything may be changed from inside a callback: a timer or update added during `update`
// starts on the next frame, one removed during `update` is not called again, and a timer may
// reschedule or cancel its own key while it runs.
class Scheduler {
public:
    using TimerCallback = std::function<void(float elapsed)>;
    using UpdateCallback = std::function<void(float dt)>;

    static constexpr unsigned kForever = std::numeric_limits<unsigned>::max();

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Calls `callback` `times` times in all (kForever: until cancelled): first `delay` seconds
    // from now, then every `interval` seconds (0: every frame). A negative delay means
    // "one interval". The callback receives the time since its previous call.
    void schedule(const void* target, const std::string& key, TimerCallback callback,
                  float interval, unsigned times = kForever, float delay = -1, bool paused = false);
    void scheduleOnce(const void* target, const std::string& key, TimerCallback callback,
                      float delay, bool paused = false);
    void unschedule(const void* target, const std::string& key);
    bool isScheduled(const void* target, const std::string& key) const;

    // One per-frame update per target, called every frame in ascending priority (ties in the
    // order they were scheduled) after the timers of that frame.
    void scheduleUpdate(const void* target, int priority, UpdateCallback callback,
                        bool paused = false);
    void unscheduleUpdate(const void* target);
    bool isUpdateScheduled(const void* target) const;

    // Timers and update of the target.
    void unscheduleAllForTarget(const void* target);
    void unscheduleAll();

    // A paused target's timers keep their progress and do not advance; the pause also applies
    // to entries scheduled later, until `resumeTarget` (or `unscheduleAllForTarget`).
    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    bool isTargetPaused(const void* target) const;

    // Scales the dt given to `update` (1 by default; 0 freezes everything).
    void setTimeScale(float scale) { timeScale_ = scale; }
    float getTimeScale() const { return timeScale_; }

    // One frame: timers first, then per-frame updates.
    void update(float dt);

private:
    struct Timer;
    struct Update;

    Timer* findTimer(const void* target, const std::string& key) const;
    Update* findUpdate(const void* target) const;
    void runTimer(Timer& timer, float dt);
    void compact();

    std::vector<std::unique_ptr<Timer>> timers_;
    std::vector<std::unique_ptr<Update>> updates_;
    std::unordered_set<const void*> pausedTargets_;
    float timeScale_ = 1;
    bool updating_ = false;
    bool needsCompaction_ = false;
    bool compacting_ = false;
    unsigned long long nextSequence_ = 0;
};

}  // namespace engine
