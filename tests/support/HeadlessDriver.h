#pragma once

// HeadlessDriver: runs the real director on a manual clock for tests.
//   - set-up: a fresh director per driver (frame and design size, content scale, language)
//   - time: whole frames at the frame interval
//   - input: touches, taps, drags, holds and pinches at design coordinates; keys; custom events
//   - queries: nodes of the running scene by name, tag or predicate, and where they are

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/director/Director.h"
#include "engine/events/EventKeyboard.h"
#include "engine/events/TouchInput.h"

namespace engine {

class Node;
class Renderer;
class Scene;

namespace test {

struct DriverOptions {
    Size frameSize{768, 1366};
    Size designSize{768, 1366};
    float contentScaleFactor = 1;
    Language language = Language::Other;
    double frameInterval = 1.0 / 60.0;
};

// Owns the director for its lifetime: the constructor starts a fresh one and the destructor
// destroys it (with the running scene and everything queued or scheduled), so tests never
// share state. One driver at a time.
class HeadlessDriver {
public:
    explicit HeadlessDriver(const DriverOptions& options = {});
    ~HeadlessDriver();
    HeadlessDriver(const HeadlessDriver&) = delete;
    HeadlessDriver& operator=(const HeadlessDriver&) = delete;

    Director& director() const { return Director::getInstance(); }

    // --- scenes ----------------------------------------------------------------------------
    // Runs the first scene (it enters at once) or replaces the running one (at the next frame).
    void run(Scene* scene);
    Scene* scene() const { return director().getRunningScene(); }

    // --- time ------------------------------------------------------------------------------
    // Frames of exactly the frame interval. While the director's loop is stopped the clock
    // still moves but no frame runs, as on a device in the background.
    void advanceFrames(int frames = 1);
    // As many whole frames as fit in `seconds` (rounded up).
    void advance(double seconds);
    double elapsed() const { return elapsed_; }
    double frameInterval() const { return options_.frameInterval; }

    // --- touches (design coordinates; ids are any ints) -----------------------------------
    void touchDown(const Vec2& point, int id = kDefaultTouch);
    void touchMove(const Vec2& point, int id = kDefaultTouch);
    void touchUp(const Vec2& point, int id = kDefaultTouch);
    void touchCancel(int id = kDefaultTouch);
    // Down and up at once, without a frame between.
    void tap(const Vec2& point);
    // Taps the centre of the named node (see find); false, with a test failure, when the
    // running scene has no such node or it is hidden (a player could not tap it).
    bool tap(const std::string& nodeName);
    // Down at `from`, `steps` moves on a straight line one frame apart, up at `to`.
    void drag(const Vec2& from, const Vec2& to, int steps = 10);
    // Down, `seconds` of frames, up at the same point.
    void hold(const Vec2& point, double seconds);
    // Two fingers centred on `center` on a horizontal line, their distance going from
    // `fromSpan` to `toSpan` in `steps` moves one frame apart.
    void pinch(const Vec2& center, float fromSpan, float toSpan, int steps = 10);
    TouchInput& touchInput() { return *touches_; }

    // --- keys and custom events -----------------------------------------------------------
    void keyDown(KeyCode key);
    void keyUp(KeyCode key);
    // Press and release.
    void pressKey(KeyCode key);
    void sendCustomEvent(const std::string& name, void* userData = nullptr);

    // --- the node tree ---------------------------------------------------------------------
    // Depth first in drawing order from the running scene (or `root`); the first match.
    Node* find(const std::string& name, const Node* root = nullptr) const;
    Node* findByTag(int tag, const Node* root = nullptr) const;
    std::vector<Node*> findAll(const std::function<bool(const Node*)>& match,
                               const Node* root = nullptr) const;
    // The node's content rectangle in world coordinates, and its centre.
    static Rect worldBounds(const Node* node);
    static Vec2 worldCenter(const Node* node);
    // Visible itself and through all its ancestors.
    static bool isShown(const Node* node);

    // --- drawing ---------------------------------------------------------------------------
    // Visits go through this renderer from the next frame on (not owned; null: draw nothing).
    void setRenderer(Renderer* renderer);

    static constexpr int kDefaultTouch = 1;

private:
    DriverOptions options_;
    std::unique_ptr<TouchInput> touches_;
    double elapsed_ = 0;
};

}  // namespace test
}  // namespace engine
