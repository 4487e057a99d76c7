/*
 * Runs timed and per-frame callbacks from one call per frame: update scales the time, walks the
 * timers through runTimer, then calls the per-frame updates in order. Cancelling or replacing an
 * entry only clears its alive flag and raises needsCompaction_; compact does the removal and
 * sorting, at once outside a pass or else at its end. That keeps indexes and running callables
 * valid while callbacks change the lists. A pause is held twice, as a flag in the entries and as a
 * set of targets that new entries consult.
 */
#include "engine/scheduler/Scheduler.h"

#include <algorithm>
#include <iterator>

namespace engine {

namespace {

// Frame times add up in float; a timer due after 1 s must fire on the 60th frame of 1/60 s.
constexpr float kTimeTolerance = 1e-4f;

}  // namespace

// The target is only compared, never dereferenced. While calls is 0 the timer waits for delay,
// afterwards for interval; elapsed holds the time gathered since the last call, including a
// carried remainder. An entry with alive false is invisible to lookups and waits for compact to
// destroy it.
struct Scheduler::Timer {
    const void* target;
    std::string key;
    TimerCallback callback;
    float interval;
    float delay;
    unsigned times;
    unsigned calls = 0;
    float elapsed = 0;
    bool paused;
    bool alive = true;
};

struct Scheduler::Update {
    const void* target;
    int priority;
    unsigned long long sequence;
    UpdateCallback callback;
    bool paused;
    bool alive = true;
    // Added during an update pass: waits for the next frame.
    bool pending;
};

Scheduler::Scheduler() = default;
// Defined here, where Timer and Update are complete, because the unique_ptr members need the full
// types to delete them.
Scheduler::~Scheduler() = default;

// Dead entries must be skipped: during a pass a replaced timer stays in the list next to its
// successor with the same target and key.
Scheduler::Timer* Scheduler::findTimer(const void* target, const std::string& key) const {
    for (const auto& timer : timers_) {
        if (timer->alive && timer->target == target && timer->key == key) {
            return timer.get();
        }
    }
    return nullptr;
}

Scheduler::Update* Scheduler::findUpdate(const void* target) const {
    for (const auto& entry : updates_) {
        if (entry->alive && entry->target == target) {
            return entry.get();
        }
    }
    return nullptr;
}

void Scheduler::schedule(const void* target, const std::string& key, TimerCallback callback,
                         float interval, unsigned times, float delay, bool paused) {
    // Returns before the lookup, so an empty callback or zero times leaves a timer already held
    // under this key running.
    if (!callback || times == 0) {
        return;
    }
    // Never overwrite a timer in place: it may be the one running right now.
    if (Timer* existing = findTimer(target, key)) {
        existing->alive = false;
        needsCompaction_ = true;
    }
    auto timer = std::make_unique<Timer>();
    timer->target = target;
    timer->key = key;
    timer->callback = std::move(callback);
    timer->interval = std::max(0.0f, interval);
    timer->delay = delay < 0 ? timer->interval : delay;
    timer->times = times;
    timer->paused = paused || pausedTargets_.count(target) > 0;
    timers_.push_back(std::move(timer));
    if (!updating_ && needsCompaction_) {
        compact();
    }
}

void Scheduler::scheduleOnce(const void* target, const std::string& key, TimerCallback callback,
                             float delay, bool paused) {
    // With times 1 the interval is never used, since the timer dies as it makes its first call.
    schedule(target, key, std::move(callback), 0, 1, std::max(0.0f, delay), paused);
}

void Scheduler::unschedule(const void* target, const std::string& key) {
    if (Timer* timer = findTimer(target, key)) {
        timer->alive = false;
        needsCompaction_ = true;
        if (!updating_) {
            compact();
        }
    }
}

bool Scheduler::isScheduled(const void* target, const std::string& key) const {
    return findTimer(target, key) != nullptr;
}

void Scheduler::scheduleUpdate(const void* target, int priority, UpdateCallback callback,
                               bool paused) {
    if (!callback) {
        return;
    }
    if (Update* existing = findUpdate(target)) {
        existing->alive = false;
        needsCompaction_ = true;
    }
    auto entry = std::make_unique<Update>();
    entry->target = target;
    entry->priority = priority;
    entry->sequence = nextSequence_++;
    entry->callback = std::move(callback);
    entry->paused = paused || pausedTargets_.count(target) > 0;
    // When a replacement is made during a pass, the old entry is already dead and the new one
    // pending, so a target whose update had not yet run is not called in this frame.
    entry->pending = updating_;
    if (updating_) {
        // Appended unsorted; compact() sorts once the pass is over.
        updates_.push_back(std::move(entry));
        needsCompaction_ = true;
        return;
    }
    // upper_bound puts the new entry behind those of equal priority: with priorities 0, 0, 5 a new
    // 0 goes to index 2. This matches the order compact sorts by, as the new sequence is the
    // highest.
    auto position =
        std::upper_bound(updates_.begin(), updates_.end(), priority,
                         [](int p, const std::unique_ptr<Update>& u) { return p < u->priority; });
    updates_.insert(position, std::move(entry));
    if (needsCompaction_) {
        compact();
    }
}

void Scheduler::unscheduleUpdate(const void* target) {
    if (Update* entry = findUpdate(target)) {
        entry->alive = false;
        needsCompaction_ = true;
        if (!updating_) {
            compact();
        }
    }
}

bool Scheduler::isUpdateScheduled(const void* target) const {
    return findUpdate(target);
}

void Scheduler::unscheduleAllForTarget(const void* target) {
    for (auto& timer : timers_) {
        if (timer->target == target && timer->alive) {
            timer->alive = false;
            needsCompaction_ = true;
        }
    }
    for (auto& entry : updates_) {
        if (entry->target == target && entry->alive) {
            entry->alive = false;
            needsCompaction_ = true;
        }
    }
    // The target may be about to be destroyed; its address must not keep a pause for a new
    // object that happens to reuse it.
    pausedTargets_.erase(target);
    if (!updating_ && needsCompaction_) {
        compact();
    }
}

void Scheduler::unscheduleAll() {
    for (auto& timer : timers_) {
        timer->alive = false;
    }
    for (auto& entry : updates_) {
        entry->alive = false;
    }
    pausedTargets_.clear();
    needsCompaction_ = true;
    if (!updating_) {
        compact();
    }
}

// Takes effect even in the middle of a pass, because update and runTimer read the flag just before
// each call.
void Scheduler::pauseTarget(const void* target) {
    pausedTargets_.insert(target);
    for (auto& timer : timers_) {
        if (timer->target == target) {
            timer->paused = true;
        }
    }
    for (auto& entry : updates_) {
        if (entry->target == target) {
            entry->paused = true;
        }
    }
}

// Also clears the flag of entries that were scheduled with paused set to true, not just those
// stopped by pauseTarget.
void Scheduler::resumeTarget(const void* target) {
    pausedTargets_.erase(target);
    for (auto& timer : timers_) {
        if (timer->target == target) {
            timer->paused = false;
        }
    }
    for (auto& entry : updates_) {
        if (entry->target == target) {
            entry->paused = false;
        }
    }
}

bool Scheduler::isTargetPaused(const void* target) const {
    return pausedTargets_.count(target) > 0;
}

// A long frame is caught up with several calls: with delay and interval 0.5 and dt 1.2, elapsed
// goes 1.2, 0.7, 0.2, which makes two calls reporting 0.5 each and keeps 0.2 for the next frame.
// The loop rechecks alive and paused because the callback may cancel or pause its own timer.
void Scheduler::runTimer(Timer& timer, float dt) {
    timer.elapsed += dt;
    bool firedThisFrame = false;
    while (timer.alive && !timer.paused) {
        const float due = timer.calls == 0 ? timer.delay : timer.interval;
        // The second test limits a timer with nothing to wait for to one call per frame; without
        // it the loop would go on firing.
        if (timer.elapsed + kTimeTolerance < due || (due <= 0 && firedThisFrame)) {
            break;
        }
        // An every-frame timer reports the frame time; others report their period.
        const float reported = due > 0 ? due : timer.elapsed;
        // The tolerance can fire a timer slightly early, such as elapsed 0.99995 for a due of 1,
        // so the negative difference is clamped to 0.
        timer.elapsed = due > 0 ? std::max(0.0f, timer.elapsed - due) : 0;
        firedThisFrame = true;
        ++timer.calls;
        if (timer.times != kForever && timer.calls >= timer.times) {
            // Dead before the call, so the callback may schedule the same key afresh.
            timer.alive = false;
            needsCompaction_ = true;
        }
        // Entries are only destroyed by compact(), never during a pass, so the callable stays
        // valid even when it cancels or replaces its own key.
        timer.callback(reported);
    }
}

void Scheduler::update(float dt) {
    // A callback that calls update gets no nested pass, which would advance timers twice and
    // compact the lists under the outer loops.
    if (updating_) {
        return;
    }
    dt *= timeScale_;
    updating_ = true;

    // Only entries present when the frame began take part; the vectors may grow meanwhile.
    const std::size_t timerCount = timers_.size();
    for (std::size_t i = 0; i < timerCount; ++i) {
        // The reference is to the heap object, not the vector slot, so it survives a reallocation
        // when a callback adds timers.
        Timer& timer = *timers_[i];
        if (timer.alive && !timer.paused) {
            runTimer(timer, dt);
        }
    }

    const std::size_t updateCount = updates_.size();
    for (std::size_t i = 0; i < updateCount; ++i) {
        Update& entry = *updates_[i];
        // updateCount is taken after the timers ran and may include updates they added; pending is
        // what holds those back.
        if (entry.alive && !entry.paused && !entry.pending) {
            entry.callback(dt);
        }
    }

    updating_ = false;
    for (auto& entry : updates_) {
        entry->pending = false;
    }
    if (needsCompaction_) {
        compact();
    }
}

void Scheduler::compact() {
    // Destructors run by the clear calls below may schedule or cancel and arrive here again;
    // returning leaves needsCompaction_ set for the outer loop.
    if (compacting_) {
        return;
    }
    compacting_ = true;
    // Move the dead entries out before destroying them: their callables may own objects whose
    // destructors call back into the scheduler.
    std::vector<std::unique_ptr<Timer>> deadTimers;
    std::vector<std::unique_ptr<Update>> deadUpdates;
    do {
        needsCompaction_ = false;
        auto timerEnd = std::stable_partition(timers_.begin(), timers_.end(),
                                              [](const auto& t) { return t->alive; });
        std::move(timerEnd, timers_.end(), std::back_inserter(deadTimers));
        timers_.erase(timerEnd, timers_.end());
        auto updateEnd = std::stable_partition(updates_.begin(), updates_.end(),
                                               [](const auto& u) { return u->alive; });
        std::move(updateEnd, updates_.end(), std::back_inserter(deadUpdates));
        updates_.erase(updateEnd, updates_.end());
        // Needed because updates added during a pass were appended without regard to priority.
        std::stable_sort(updates_.begin(), updates_.end(), [](const auto& x, const auto& y) {
            if (x->priority != y->priority) {
                return x->priority < y->priority;
            }
            return x->sequence < y->sequence;
        });
        // Destruction comes last, when both lists are consistent again and may be changed by
        // destructors. Entries they cancel raise needsCompaction_ and cause another round.
        deadTimers.clear();
        deadUpdates.clear();
    } while (needsCompaction_);
    compacting_ = false;
}

}  // namespace engine
