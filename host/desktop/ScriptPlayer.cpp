/*
 * Plays parsed script steps as input to the running game. The constructor flattens the steps into
 * one list of small operations, and start() hooks onFrame() into the scheduler, where it runs
 * operations until one of them sets a wait. Touches and keys go out at once, while screenshots are
 * only queued, and takeShots() writes them after that frame is drawn. The return from the
 * background is sent by a second thread, which shares only stopping_ and SDL's event queue with
 * the main one.
 */
#include "host/desktop/ScriptPlayer.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <system_error>

#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventKeyboard.h"
#include "engine/events/TouchInput.h"
#include "engine/platform/Application.h"
#include "engine/scheduler/Scheduler.h"
#include "host/desktop/FrameTap.h"

namespace vantorelle::desktop {

namespace {

// Apart from the ids the window gives the mouse (0) and fingers (1 up).
constexpr int kFinger = 101;
// Must differ from kFinger, since a pinch has both down at once.
constexpr int kSecondFinger = 102;
// A drag moves about this far (design points) each frame, in two moves at least.
constexpr float kDragStep = 24;
// Distance between the two fingers when a pinch starts; the step's scale multiplies it.
constexpr float kPinchSpan = 200;
constexpr int kPinchMoves = 10;
// Waits end when less than this is left, so 1 s at 1/60 s is exactly 60 frames.
constexpr double kTimeSlack = 1e-6;

using Op = ScriptPlayer::Op;

Op makeOp(Op::Kind kind, int touch = 0, engine::Vec2 point = {}) {
    Op op;
    op.kind = kind;
    op.touch = touch;
    op.point = point;
    return op;
}

Op countOp(Op::Kind kind, long long count) {
    Op op = makeOp(kind);
    op.count = count;
    return op;
}

Op secondsOp(double seconds) {
    Op op = makeOp(Op::Kind::Seconds);
    op.seconds = seconds;
    return op;
}

// The point a fraction t of the way from a to b: between x = 0 and x = 100, t = 0.25 gives 25.
engine::Vec2 lerp(const engine::Vec2& a, const engine::Vec2& b, float t) {
    return engine::Vec2(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
}

}  // namespace

ScriptPlayer::ScriptPlayer(std::vector<ScriptStep> steps, Options options, FrameTap& tap)
    : options_(std::move(options)), tap_(tap) {
    for (const ScriptStep& step : steps) {
        expand(step);
    }
    // A script that already ends in a quit gets no second one. As the last operation, the added
    // quit waits for a trailing wait to run out first.
    if (options_.quitAtEnd && (ops_.empty() || ops_.back().kind != Op::Kind::Quit)) {
        ops_.push_back(makeOp(Op::Kind::Quit));
    }
    // The callback holds `this`, so it must not be called once the player is gone.
    tap_.addAfterFrame([this] { takeShots(); });
}

ScriptPlayer::~ScriptPlayer() {
    // Set before the join, so a return still being waited for is cut short within about 10 ms.
    // Destroying a thread that is still joinable would terminate the program.
    stopping_ = true;
    if (returner_.joinable()) {
        returner_.join();
    }
    // onFrame() is scheduled with this object as its target and must not be called after it is
    // destroyed.
    if (engine::Director* director = engine::Director::peekInstance()) {
        director->getScheduler().unscheduleAllForTarget(this);
    }
}

void ScriptPlayer::start() {
    std::error_code error;
    // With an error code the call does not throw, and a failure is not reported at this point.
    std::filesystem::create_directories(options_.screenshotDirectory, error);
    engine::Director& director = engine::Director::getInstance();
    // Made before onFrame() is scheduled, because run() uses it without a null check.
    touches_ = std::make_unique<engine::TouchInput>(director.getEventDispatcher());
    // Before the game's own updates, as input from the window would come.
    director.getScheduler().scheduleUpdate(this, std::numeric_limits<int>::min() + 1,
                                           [this](float dt) { onFrame(dt); });
}

void ScriptPlayer::expand(const ScriptStep& step) {
    using Kind = ScriptStep::Kind;
    // Ends the current frame's work: what is queued after it runs in the next frame.
    auto frame = [this] { ops_.push_back(countOp(Op::Kind::Frames, 1)); };
    auto touch = [this](Op::Kind kind, int id, const engine::Vec2& at) {
        ops_.push_back(makeOp(kind, id, at));
    };
    switch (step.kind) {
        case Kind::Tap:
            touch(Op::Kind::Down, kFinger, step.points[0]);
            frame();
            touch(Op::Kind::Up, kFinger, step.points[0]);
            break;
        case Kind::Drag:
            touch(Op::Kind::Down, kFinger, step.points[0]);
            for (std::size_t i = 1; i < step.points.size(); ++i) {
                const engine::Vec2 from = step.points[i - 1];
                const engine::Vec2 to = step.points[i];
                const float length = std::hypot(to.x - from.x, to.y - from.y);
                // A leg of 100 points gives ceil(100 / 24) = 5 moves of 20 each. One of 30 gives 2
                // moves of 15, and one of length zero still gives 2, both at the same point.
                const int moves = std::max(2, static_cast<int>(std::ceil(length / kDragStep)));
                for (int m = 1; m <= moves; ++m) {
                    frame();
                    touch(Op::Kind::Move, kFinger, lerp(from, to, float(m) / float(moves)));
                }
            }
            // The finger rests on the last point for a frame before it lifts.
            frame();
            touch(Op::Kind::Up, kFinger, step.points.back());
            break;
        case Kind::Hold:
            touch(Op::Kind::Down, kFinger, step.points[0]);
            ops_.push_back(secondsOp(step.amount));
            touch(Op::Kind::Up, kFinger, step.points[0]);
            break;
        case Kind::Pinch: {
            const engine::Vec2 c = step.points[0];
            // With scale 2 the span grows from 200 to 400 in steps of 20, so each finger goes from
            // 100 to 200 points off the centre. With 0.5 it shrinks to 100 in steps of 10.
            const float to = kPinchSpan * static_cast<float>(step.amount);
            auto at = [&c](float span, float side) {
                return engine::Vec2(c.x + side * span / 2, c.y);
            };
            touch(Op::Kind::Down, kFinger, at(kPinchSpan, -1));
            touch(Op::Kind::Down, kSecondFinger, at(kPinchSpan, 1));
            for (int m = 1; m <= kPinchMoves; ++m) {
                const float span = kPinchSpan + (to - kPinchSpan) * float(m) / kPinchMoves;
                // One frame for both fingers, so the game gets the two moves of a step together.
                frame();
                touch(Op::Kind::Move, kFinger, at(span, -1));
                touch(Op::Kind::Move, kSecondFinger, at(span, 1));
            }
            frame();
            touch(Op::Kind::Up, kFinger, at(to, -1));
            touch(Op::Kind::Up, kSecondFinger, at(to, 1));
            break;
        }
        case Kind::KeyDown:
            ops_.push_back(countOp(Op::Kind::KeyDown, step.count));
            break;
        case Kind::KeyUp:
            ops_.push_back(countOp(Op::Kind::KeyUp, step.count));
            break;
        case Kind::Key:
            ops_.push_back(countOp(Op::Kind::KeyDown, step.count));
            frame();
            ops_.push_back(countOp(Op::Kind::KeyUp, step.count));
            break;
        case Kind::Wait:
            ops_.push_back(secondsOp(step.amount));
            break;
        case Kind::WaitFrames:
            ops_.push_back(countOp(Op::Kind::Frames, step.count));
            break;
        case Kind::Background: {
            // Reuses the seconds field for the time away. This kind does not set secondsLeft_, so
            // the one-frame wait queued after it is what keeps later steps out of the frame that
            // leaves.
            Op away = secondsOp(step.amount);
            away.kind = Op::Kind::Background;
            ops_.push_back(std::move(away));
            // The first frame after the return.
            ops_.push_back(countOp(Op::Kind::Frames, 1));
            break;
        }
        case Kind::Screenshot: {
            Op shot = makeOp(Op::Kind::Shot);
            shot.name = step.name;
            ops_.push_back(std::move(shot));
        } break;
        case Kind::Quit:
            ops_.push_back(makeOp(Op::Kind::Quit));
            break;
    }
}

void ScriptPlayer::onFrame(float dt) {
    // A count of 3 set in frame N falls to 2 and 1 in the next two frames and lets frame N + 3 go
    // on; a count of 1 means the very next frame.
    if (framesLeft_ > 0 && --framesLeft_ > 0) {
        return;
    }
    // With 0.05 s left and frames of 0.02 s, the wait ends on the third frame. The 0.01 s
    // overshoot is dropped below, not taken off the next wait.
    if (secondsLeft_ > kTimeSlack) {
        secondsLeft_ -= dt;
        if (secondsLeft_ > kTimeSlack) {
            return;
        }
    }
    secondsLeft_ = 0;
    // Operations that set no wait share a frame. A wait of zero also falls through, so a hold of 0
    // s goes down and up in one frame.
    while (next_ < ops_.size() && framesLeft_ == 0 && secondsLeft_ <= kTimeSlack) {
        run(ops_[next_++]);
    }
    // ended_ makes this happen once, though onFrame() is still called in later frames.
    if (next_ >= ops_.size() && !ended_) {
        ended_ = true;
        if (!options_.finalScreenshot.empty()) {
            pendingShots_.push_back(options_.finalScreenshot.string());
        }
    }
}

void ScriptPlayer::run(const Op& op) {
    engine::EventDispatcher& dispatcher = engine::Director::getInstance().getEventDispatcher();
    switch (op.kind) {
        case Op::Kind::Down:
            touches_->down(op.touch, op.point);
            break;
        case Op::Kind::Move:
            touches_->move(op.touch, op.point);
            break;
        case Op::Kind::Up:
            touches_->up(op.touch, op.point);
            break;
        case Op::Kind::KeyDown:
        case Op::Kind::KeyUp: {
            // The event lives on the stack, for the length of this dispatch only.
            engine::EventKeyboard key(static_cast<engine::KeyCode>(op.count),
                                      op.kind == Op::Kind::KeyDown);
            dispatcher.dispatchEvent(&key);
            break;
        }
        case Op::Kind::Frames:
            framesLeft_ = op.count;
            break;
        case Op::Kind::Seconds:
            secondsLeft_ = op.seconds;
            break;
        // Only queued, since this frame is not drawn yet; the picture is taken after drawing.
        case Op::Kind::Shot:
            pendingShots_.push_back((options_.screenshotDirectory / op.name).string());
            break;
        case Op::Kind::Background:
            sendToBackground(op.seconds);
            break;
        case Op::Kind::Quit:
            quit();
            break;
    }
}

void ScriptPlayer::sendToBackground(double seconds) {
    // Captures nothing, so the thread below can take its own copy. SDL_PushEvent may be called
    // from any thread.
    auto push = [](Uint32 type) {
        SDL_Event event{};
        event.type = type;
        if (SDL_PushEvent(&event) < 0) {
            std::fprintf(stderr, "vantorelle: cannot send the app to the background: %s\n",
                         SDL_GetError());
        }
    };
    push(SDL_APP_WILLENTERBACKGROUND);
    // Assigning to a thread that is still joinable would terminate the program, so the one from an
    // earlier background step is joined first.
    if (returner_.joinable()) {
        returner_.join();
    }
    returner_ = std::thread([this, seconds, push] {
        const auto until = std::chrono::steady_clock::now() +
                           std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                               std::chrono::duration<double>(seconds));
        // Sleeps in short pieces to notice stopping_ early. The return event is pushed in that
        // case too.
        while (!stopping_ && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        push(SDL_APP_DIDENTERFOREGROUND);
    });
}

void ScriptPlayer::takeShots() {
    for (const std::string& path : pendingShots_) {
        std::string error;
        if (tap_.capture(path, &error)) {
            std::printf("screenshot: %s\n", path.c_str());
            std::fflush(stdout);
        } else {
            std::fprintf(stderr, "vantorelle: %s\n", error.c_str());
            // One failure is remembered for the whole run, and the remaining shots are still
            // tried.
            failed_ = true;
        }
    }
    // Otherwise the same files would be written again after the next frame.
    pendingShots_.clear();
}

void ScriptPlayer::quit() {
    // The frame in progress is still drawn (and its screenshots taken); the loop ends after it.
    if (engine::Application* app = engine::Application::getInstance()) {
        app->quit();
    }
}

}  // namespace vantorelle::desktop
