/*
 * Lets a test play the part of the device: it moves the director's clock frame by frame and feeds
 * it input. Frames run only through advanceFrames, which the timed gestures call between their
 * touch events. Touches go through a TouchInput built on the director's event dispatcher, while
 * keys and custom events go to that dispatcher directly. The searches walk the tree below the
 * running scene or a given root, and tapping by name joins the two halves by turning a found node
 * into a point.
 */
#include "tests/support/HeadlessDriver.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/events/EventCustom.h"
#include "engine/events/EventDispatcher.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"

namespace engine::test {

namespace {

// Apart from kDefaultTouch, so a pinch can run while a test holds the default finger down.
constexpr int kPinchFirst = 1001;
constexpr int kPinchSecond = 1002;

// Tests each child before its own children and never the starting node. With `firstOnly`, the
// check at the top of the loop unwinds every level after a match, so `found` ends with a single
// node.
void collect(const Node* node, const std::function<bool(const Node*)>& match,
             std::vector<Node*>& found, bool firstOnly) {
    for (Node* child : node->getChildren()) {
        if (firstOnly && !found.empty()) {
            return;
        }
        if (match(child)) {
            found.push_back(child);
        }
        collect(child, match, found, firstOnly);
    }
}

}  // namespace

// The director is one per process, so any earlier one is destroyed before getInstance makes the
// next. The touch input comes last because it takes the new director's dispatcher.
HeadlessDriver::HeadlessDriver(const DriverOptions& options) : options_(options) {
    Director::destroyInstance();
    Director& d = Director::getInstance();
    d.setFrameSize(options.frameSize.width, options.frameSize.height);
    d.setDesignResolutionSize(options.designSize.width, options.designSize.height,
                              ResolutionPolicy::FixedHeight);
    d.setContentScaleFactor(options.contentScaleFactor);
    d.setLanguageOverride(options.language);
    d.setAnimationInterval(options.frameInterval);
    touches_ = std::make_unique<TouchInput>(d.getEventDispatcher());
}

HeadlessDriver::~HeadlessDriver() {
    // Built on the director's dispatcher, so it goes first; left to member destruction, it would
    // outlive the director.
    touches_.reset();
    Director::destroyInstance();
}

void HeadlessDriver::run(Scene* scene) {
    director().runWithScene(scene);
}

void HeadlessDriver::advanceFrames(int frames) {
    for (int i = 0; i < frames; ++i) {
        elapsed_ += options_.frameInterval;
        director().runFrame(static_cast<float>(options_.frameInterval));
    }
}

void HeadlessDriver::advance(double seconds) {
    if (seconds <= 0) {
        return;
    }
    // The small slack keeps 1.0 s at 1/60 s from becoming 61 frames through rounding.
    advanceFrames(static_cast<int>(std::ceil(seconds / options_.frameInterval - 1e-6)));
}

void HeadlessDriver::touchDown(const Vec2& point, int id) {
    // A wrong order of touches is a mistake in the test: it is reported as a failure and the event
    // is dropped, so the touch input never sees two downs for one id.
    if (touches_->isDown(id)) {
        ADD_FAILURE() << "touchDown: touch " << id << " is already down";
        return;
    }
    touches_->down(id, point);
}

void HeadlessDriver::touchMove(const Vec2& point, int id) {
    if (!touches_->isDown(id)) {
        ADD_FAILURE() << "touchMove: touch " << id << " is not down";
        return;
    }
    touches_->move(id, point);
}

void HeadlessDriver::touchUp(const Vec2& point, int id) {
    if (!touches_->isDown(id)) {
        ADD_FAILURE() << "touchUp: touch " << id << " is not down";
        return;
    }
    touches_->up(id, point);
}

// No check here: the id is passed on whether or not that touch is down.
void HeadlessDriver::touchCancel(int id) {
    touches_->cancel(id);
}

void HeadlessDriver::tap(const Vec2& point) {
    touchDown(point);
    touchUp(point);
}

bool HeadlessDriver::tap(const std::string& nodeName) {
    Node* node = find(nodeName);
    if (!node) {
        ADD_FAILURE() << "tap: the running scene has no node named \"" << nodeName << "\"";
        return false;
    }
    if (!isShown(node)) {
        ADD_FAILURE() << "tap: the node named \"" << nodeName << "\" is hidden";
        return false;
    }
    // Only the centre point is passed on, not the node, so the tap lands on whatever takes touches
    // there.
    tap(worldCenter(node));
    return true;
}

void HeadlessDriver::drag(const Vec2& from, const Vec2& to, int steps) {
    touchDown(from);
    // At least one step, which avoids a division by zero below and still brings the finger to
    // `to`.
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) {
        // The frame runs before the move. With 10 steps the first move goes a tenth of the way and
        // the last reaches `to`, and the finger lifts there without another frame.
        advanceFrames(1);
        touchMove(from.lerp(to, static_cast<float>(i) / static_cast<float>(steps)));
    }
    touchUp(to);
}

void HeadlessDriver::hold(const Vec2& point, double seconds) {
    touchDown(point);
    advance(seconds);
    touchUp(point);
}

void HeadlessDriver::pinch(const Vec2& center, float fromSpan, float toSpan, int steps) {
    // `side` is -1 for the left finger and 1 for the right; a span of 200 puts them 100 to either
    // side of the centre.
    auto finger = [&center](float span, float side) { return center + Vec2(side * span / 2, 0); };
    touchDown(finger(fromSpan, -1), kPinchFirst);
    touchDown(finger(fromSpan, 1), kPinchSecond);
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) {
        advanceFrames(1);
        const float span = fromSpan + (toSpan - fromSpan) * static_cast<float>(i) / steps;
        // The fingers move one after the other within a frame, so listeners can see a span in
        // between. Going from 100 to 200 in 10 steps, the first step passes 105 on its way to 110.
        touchMove(finger(span, -1), kPinchFirst);
        touchMove(finger(span, 1), kPinchSecond);
    }
    touchUp(finger(toSpan, -1), kPinchFirst);
    touchUp(finger(toSpan, 1), kPinchSecond);
}

void HeadlessDriver::keyDown(KeyCode key) {
    // The event lives on the stack, so a listener must not keep its address after the call.
    EventKeyboard event(key, true);
    director().getEventDispatcher().dispatchEvent(&event);
}

void HeadlessDriver::keyUp(KeyCode key) {
    EventKeyboard event(key, false);
    director().getEventDispatcher().dispatchEvent(&event);
}

void HeadlessDriver::pressKey(KeyCode key) {
    keyDown(key);
    keyUp(key);
}

void HeadlessDriver::sendCustomEvent(const std::string& name, void* userData) {
    director().getEventDispatcher().dispatchCustomEvent(name, userData);
}

// Without a root the running scene is used, and with no scene either the list is empty. The root
// itself is not offered to `match`.
std::vector<Node*> HeadlessDriver::findAll(const std::function<bool(const Node*)>& match,
                                           const Node* root) const {
    std::vector<Node*> found;
    if (!root) {
        root = scene();
    }
    if (root) {
        collect(root, match, found, false);
    }
    return found;
}

Node* HeadlessDriver::find(const std::string& name, const Node* root) const {
    std::vector<Node*> found;
    if (!root) {
        root = scene();
    }
    if (root) {
        collect(
            root, [&name](const Node* n) { return n->getName() == name; }, found, true);
    }
    return found.empty() ? nullptr : found.front();
}

Node* HeadlessDriver::findByTag(int tag, const Node* root) const {
    std::vector<Node*> found;
    if (!root) {
        root = scene();
    }
    if (root) {
        collect(
            root, [tag](const Node* n) { return n->getTag() == tag; }, found, true);
    }
    return found.empty() ? nullptr : found.front();
}

Rect HeadlessDriver::worldBounds(const Node* node) {
    return node->getWorldBoundingBox();
}

Vec2 HeadlessDriver::worldCenter(const Node* node) {
    return worldBounds(node).getCenter();
}

// Looks at the visible flags alone, from the node up to the top: a transparent node or one off the
// screen still counts as shown.
bool HeadlessDriver::isShown(const Node* node) {
    for (const Node* n = node; n; n = n->getParent()) {
        if (!n->isVisible()) {
            return false;
        }
    }
    return true;
}

void HeadlessDriver::setRenderer(Renderer* renderer) {
    director().setRenderer(renderer);
}

}  // namespace engine::test
