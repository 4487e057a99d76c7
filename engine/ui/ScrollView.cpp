/*
 * Shows a container node through a fixed window and moves or scales it by code, by timed animation
 * or by up to two fingers. The container's position is the scroll offset and its scale is the
 * zoom, so neither is stored separately. Touches arrive through a listener that exists between
 * onEnter and onExit: one finger pans, two pinch around their midpoint, and both are limited by
 * clampTouchStep. Offset and zoom changes end in moveOffset, which places the container before
 * telling the delegate. Offsets set by code are not limited to the scroll range.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>

#include "engine/core/Create.h"
#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouch.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Renderer.h"
#include "engine/ui/ListenerInternal.h"
#include "engine/ui/ScrollViewDelegate.h"
#include "engine/ui/VisibilityInternal.h"

namespace engine {

namespace {

// Separate keys let an offset animation and a zoom animation be stopped and queried independently.
const char* const kOffsetAnimationKey = "ScrollViewOffsetAnimation";
const char* const kZoomAnimationKey = "ScrollViewZoomAnimation";

bool scrollsX(ScrollView::Direction d) {
    return d != ScrollView::Direction::Vertical;
}

bool scrollsY(ScrollView::Direction d) {
    return d != ScrollView::Direction::Horizontal;
}

// The fraction of an animation done; frame times summed in floats may fall a hair short of
// the duration on the frame that should end it.
float progress(float elapsed, float duration) {
    // Returns exactly 1 at the end, which callers test for. With a duration of 0.3, an elapsed
    // time of 0.29995 already counts as done instead of costing one more frame.
    return elapsed + 1e-4f >= duration ? 1.0f : elapsed / duration;
}

}  // namespace

ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
    return createAutoreleased<ScrollView>(viewSize, container);
}

ScrollView::ScrollView() = default;

ScrollView::~ScrollView() {
    // The listener's handlers capture this object, so they must be cleared before it goes.
    unregisterListener();
}

bool ScrollView::init() {
    return init(Size(), nullptr);
}

bool ScrollView::init(const Size& viewSize, Node* container) {
    if (!Node::init()) {
        return false;
    }
    setViewSize(viewSize);
    setContainer(container ? container : Node::create());
    return true;
}

// --- geometry -------------------------------------------------------------------------------

void ScrollView::setViewSize(const Size& size) {
    // The qualified call matters: the class's own setContentSize forwards here, so an unqualified
    // one would recurse without end.
    Node::setContentSize(size);
}

void ScrollView::setContentSize(const Size& size) {
    setViewSize(size);
}

void ScrollView::setContainer(Node* container) {
    // Null is ignored instead of clearing the container, because the offset, size and zoom methods
    // dereference it without a check.
    if (!container || container == container_) {
        return;
    }
    if (container->getParent()) {
        logWarning("ScrollView::setContainer: the container has a parent; ignored");
        return;
    }
    if (container_) {
        removeChild(container_, true);
    }
    container_ = container;
    // With the anchor at the corner, the position is that corner's place in the view and scaling
    // leaves it there. The offset and zoom arithmetic relies on this.
    container_->setAnchorPoint(Vec2(0, 0));
    container_->setPosition(Vec2(0, 0));
    addChild(container_);
}

void ScrollView::setContainerSize(const Size& size) {
    container_->setContentSize(size);
}

const Size& ScrollView::getContainerSize() const {
    return container_->getContentSize();
}

// --- offset ---------------------------------------------------------------------------------

Vec2 ScrollView::getContentOffset() const {
    return container_->getPosition();
}

void ScrollView::setContentOffset(const Vec2& offset, bool animated) {
    if (animated) {
        setContentOffsetInDuration(offset, kAnimationDuration);
    } else {
        moveOffset(offset);
    }
}

void ScrollView::setContentOffsetInDuration(const Vec2& offset, float duration) {
    // Stops a running animation first, even for an immediate move, or its next frame would
    // overwrite the new offset.
    unschedule(kOffsetAnimationKey);
    if (duration <= 0) {
        moveOffset(offset);
        return;
    }
    offsetFrom_ = getContentOffset();
    offsetTo_ = offset;
    offsetElapsed_ = 0;
    offsetDuration_ = duration;
    schedule(
        [this](float dt) {
            offsetElapsed_ += dt;
            const float t = progress(offsetElapsed_, offsetDuration_);
            // Unscheduled before the last move, so the delegate already sees the animation as
            // finished, and one it starts from onScrolled is not cancelled here.
            if (t >= 1) {
                unschedule(kOffsetAnimationKey);
            }
            // The last step uses the target itself, so rounding in the interpolation cannot leave
            // the offset slightly off.
            moveOffset(t >= 1 ? offsetTo_ : offsetFrom_.lerp(offsetTo_, t));
        },
        kOffsetAnimationKey);
}

Vec2 ScrollView::getMinContainerOffset() const {
    const Size& view = getViewSize();
    const Size& content = getContainerSize();
    const float z = getZoomScale();
    // A view 300 wide over content 500 wide gives -200 at zoom 1 and -700 at zoom 2. Content
    // narrower than the view gives a positive value, above the maximum of 0, so callers must not
    // assume min <= max.
    return {view.width - content.width * z, view.height - content.height * z};
}

Vec2 ScrollView::getMaxContainerOffset() const {
    return {0, 0};
}

void ScrollView::moveOffset(const Vec2& offset) {
    // The position is set before the hook and the delegate run, so both read the new offset.
    container_->setPosition(offset);
    offsetChanged();
    notifyScrolled();
}

void ScrollView::notifyScrolled() {
    if (delegate_) {
        delegate_->onScrolled(this);
    }
}

void ScrollView::notifyZoomed() {
    if (delegate_) {
        delegate_->onZoomed(this);
    }
}

// --- zoom -----------------------------------------------------------------------------------

void ScrollView::setMinZoomScale(float scale) {
    // Zooming divides by the current scale, so limits of 0 or less are refused. A new limit does
    // not rescale the container now; it takes effect at the next zoom.
    if (scale <= 0) {
        logWarning("ScrollView::setMinZoomScale: a zoom of 0 or less; ignored");
        return;
    }
    minScale_ = scale;
}

void ScrollView::setMaxZoomScale(float scale) {
    if (scale <= 0) {
        logWarning("ScrollView::setMaxZoomScale: a zoom of 0 or less; ignored");
        return;
    }
    maxScale_ = scale;
}

float ScrollView::getZoomScale() const {
    // One axis is enough because zooming here sets both to the same scale.
    return container_->getScaleX();
}

float ScrollView::clampZoom(float scale) const {
    // Should the minimum exceed the maximum, the maximum wins: limits 2 and 1 give 1. std::clamp
    // would be undefined for such limits.
    return std::min(std::max(scale, minScale_), maxScale_);
}

void ScrollView::applyZoom(float scale, const Vec2& viewPoint) {
    const float old = getZoomScale();
    const float z = clampZoom(scale);
    const Vec2 offset = getContentOffset();
    // The old scale and offset must be read before this. Zooming from 1 to 2 around x = 150 with
    // offset -50 gives 150 - 200 * 2 = -250, and container point 200 is still at 150.
    container_->setScale(z);
    // The container point under viewPoint stays there.
    moveOffset(viewPoint - (viewPoint - offset) * (z / old));
}

void ScrollView::setZoomScale(float scale, bool animated) {
    if (animated) {
        setZoomScaleInDuration(scale, kAnimationDuration);
        return;
    }
    const Size& view = getViewSize();
    // Zooming by code keeps the centre of the view in place. The delegate hears onScrolled from
    // this call, then onZoomed.
    applyZoom(scale, Vec2(view.width / 2, view.height / 2));
    notifyZoomed();
}

void ScrollView::setZoomScaleInDuration(float scale, float duration) {
    unschedule(kZoomAnimationKey);
    if (duration <= 0) {
        setZoomScale(scale);
        return;
    }
    zoomFrom_ = getZoomScale();
    // Clamped up front so the animation uses its whole duration. Going from 1 towards 10 with a
    // maximum of 2 would otherwise reach the limit after about a ninth of the time and then stand
    // still.
    zoomTo_ = clampZoom(scale);
    zoomElapsed_ = 0;
    zoomDuration_ = duration;
    schedule(
        [this](float dt) {
            zoomElapsed_ += dt;
            const float t = progress(zoomElapsed_, zoomDuration_);
            if (t >= 1) {
                unschedule(kZoomAnimationKey);
            }
            setZoomScale(t >= 1 ? zoomTo_ : zoomFrom_ + (zoomTo_ - zoomFrom_) * t);
        },
        kZoomAnimationKey);
}

bool ScrollView::isScrollAnimating() const {
    return isScheduled(kOffsetAnimationKey);
}

bool ScrollView::isZoomAnimating() const {
    return isScheduled(kZoomAnimationKey);
}

void ScrollView::stopAnimations() {
    unschedule(kOffsetAnimationKey);
    unschedule(kZoomAnimationKey);
}

// --- touches --------------------------------------------------------------------------------

void ScrollView::setTouchEnabled(bool enabled) {
    // Stored as well as passed on, because a listener created later in onEnter takes its setting
    // from here.
    touchEnabled_ = enabled;
    if (listener_) {
        listener_->setEnabled(enabled);
    }
    if (!enabled) {
        // The fingers down now are forgotten; they can come back only as new touches.
        fingers_[0] = Finger();
        fingers_[1] = Finger();
        touchCount_ = 0;
    }
}

void ScrollView::setSwallowTouches(bool swallow) {
    swallowTouches_ = swallow;
    if (listener_) {
        listener_->setSwallowTouches(swallow);
    }
}

Vec2 ScrollView::viewLocation(const Touch* touch) const {
    // Measured in the view's space, not the container's, so a resting finger keeps its location
    // while the content moves under it.
    return convertToNodeSpace(touch->getLocation());
}

bool ScrollView::isInsideView(const Vec2& viewPoint) const {
    const Size& view = getViewSize();
    return Rect(0, 0, view.width, view.height).containsPoint(viewPoint);
}

ScrollView::Finger* ScrollView::finger(int id) {
    for (Finger& f : fingers_) {
        // A free slot still carries some id, so the id counts only while the slot is down.
        if (f.down && f.id == id) {
            return &f;
        }
    }
    return nullptr;
}

Vec2 ScrollView::clampTouchStep(const Vec2& wanted, bool zoomed) const {
    const Vec2 a = getMinContainerOffset();
    const Vec2 b = getMaxContainerOffset();
    // The two bounds swap when the content is smaller than the view, and std::clamp needs them
    // ordered.
    const Vec2 lo(std::min(a.x, b.x), std::min(a.y, b.y));
    const Vec2 hi(std::max(a.x, b.x), std::max(a.y, b.y));
    const Vec2 now = getContentOffset();
    auto clampAxis = [zoomed](float value, float low, float high, float current) {
        if (zoomed) {
            return std::clamp(value, low, high);
        }
        // Code may have left the offset outside the range. The limit then stretches to the current
        // offset, so a touch does not make the content jump: with range -200 to 0 and offset 50, a
        // wanted 60 stays at 50 while 30 is accepted. A zoom step changes the range itself and is
        // clamped strictly.
        return std::clamp(value, std::min(low, current), std::max(high, current));
    };
    return {clampAxis(wanted.x, lo.x, hi.x, now.x), clampAxis(wanted.y, lo.y, hi.y, now.y)};
}

bool ScrollView::onTouchBegan(Touch* touch, Event*) {
    if (!touchEnabled_ || touchCount_ >= 2 || !ui_internal::isVisibleInTree(this)) {
        return false;
    }
    const Vec2 p = viewLocation(touch);
    if (!isInsideView(p)) {
        return false;
    }
    if (touchCount_ == 0) {
        // The first finger catches moving content; a running animation would otherwise fight the
        // pan.
        stopAnimations();
        touchMoved_ = false;
        touchStart_ = p;
        panFrom_ = p;
    }
    // The remaining finger may sit in either slot, since the first one down can be the first one
    // lifted.
    Finger& free = fingers_[0].down ? fingers_[1] : fingers_[0];
    free.down = true;
    free.id = touch->getId();
    free.location = p;
    ++touchCount_;
    if (touchCount_ == 2) {
        beginPinch();
    }
    return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event*) {
    Finger* f = finger(touch->getId());
    if (!f) {
        return;
    }
    const Vec2 p = viewLocation(touch);
    // Stored before the pinch step, which reads the locations of both fingers.
    f->location = p;
    if (touchCount_ == 2) {
        pinchStep();
        return;
    }
    if (!touchMoved_) {
        // Small jitter does not scroll. panFrom_ stays at the start meanwhile, so the first real
        // step covers the whole distance and none of the drag is lost.
        if (p.distance(touchStart_) <= kMoveThreshold) {
            return;
        }
        touchMoved_ = true;
    }
    Vec2 delta = p - panFrom_;
    // Advances even when the step is clamped. A finger that went 30 past the edge and comes back
    // 10 moves the content by 10 at once, without first retracing the overshoot.
    panFrom_ = p;
    if (!scrollsX(direction_)) {
        delta.x = 0;
    }
    if (!scrollsY(direction_)) {
        delta.y = 0;
    }
    const Vec2 offset = clampTouchStep(getContentOffset() + delta, false);
    if (!(offset == getContentOffset())) {
        moveOffset(offset);
    }
}

void ScrollView::onTouchEnded(Touch* touch, Event*) {
    releaseFinger(touch->getId());
}

void ScrollView::onTouchCancelled(Touch* touch, Event*) {
    releaseFinger(touch->getId());
}

void ScrollView::releaseFinger(int id) {
    Finger* f = finger(id);
    // Touches already forgotten, by disabling for instance, end here, which keeps touchCount_
    // equal to the number of slots that are down.
    if (!f) {
        return;
    }
    *f = Finger();
    --touchCount_;
    // The finger that stays pans on from where it is now.
    for (const Finger& other : fingers_) {
        if (other.down) {
            // Pinching does not update panFrom_, so without this the first pan step after a pinch
            // would jump.
            panFrom_ = other.location;
        }
    }
}

void ScrollView::beginPinch() {
    // Two fingers are a gesture, never a tap.
    touchMoved_ = true;
    const Vec2 mid = (fingers_[0].location + fingers_[1].location) / 2;
    pinchStartDistance_ = fingers_[0].location.distance(fingers_[1].location);
    pinchStartScale_ = getZoomScale();
    // The container point under the midpoint, in unscaled container units: midpoint 150, offset
    // -50 and scale 2 give 100. pinchStep keeps this point under the fingers.
    pinchAnchor_ = (mid - getContentOffset()) / pinchStartScale_;
}

void ScrollView::pinchStep() {
    const Vec2 mid = (fingers_[0].location + fingers_[1].location) / 2;
    const float distance = fingers_[0].location.distance(fingers_[1].location);
    const float old = getZoomScale();
    float z = old;
    // Coinciding fingers would divide by zero or ask for zoom 0; such a step only pans.
    if (pinchStartDistance_ > 0 && distance > 0) {
        // Taken from the start values, not from the previous step, so rounding does not build up.
        // A start scale of 2 with the distance growing from 100 to 150 gives 3.
        z = clampZoom(pinchStartScale_ * distance / pinchStartDistance_);
    }
    const Vec2 before = getContentOffset();
    // Following the midpoint lets two fingers pan and zoom in one step. With anchor 100, zoom 3
    // and midpoint 150, the wanted offset is -150.
    Vec2 wanted = mid - pinchAnchor_ * z;
    if (!scrollsX(direction_)) {
        wanted.x = before.x;
    }
    if (!scrollsY(direction_)) {
        wanted.y = before.y;
    }
    const bool zoomed = z != old;
    if (zoomed) {
        // Must come before clampTouchStep, whose limits depend on the current zoom.
        container_->setScale(z);
    }
    const Vec2 offset = clampTouchStep(wanted, zoomed);
    if (zoomed || !(offset == before)) {
        moveOffset(offset);
    }
    if (zoomed) {
        notifyZoomed();
    }
}

// --- listener and drawing -------------------------------------------------------------------

void ScrollView::onEnter() {
    Node::onEnter();
    registerListener();
}

void ScrollView::onExit() {
    unregisterListener();
    // With the listener gone, no end would arrive for fingers still down, and they would block new
    // touches after the next onEnter.
    fingers_[0] = Finger();
    fingers_[1] = Finger();
    touchCount_ = 0;
    Node::onExit();
}

void ScrollView::registerListener() {
    if (listener_) {
        return;
    }
    listener_ = EventListenerTouchOneByOne::create();
    listener_->setSwallowTouches(swallowTouches_);
    listener_->setEnabled(touchEnabled_);
    // The handlers hold a plain pointer to this view and do not keep it alive; unregisterListener
    // clears them.
    listener_->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener_->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    listener_->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    listener_->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    Director::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(
        listener_.get(), this);
}

void ScrollView::unregisterListener() {
    ui_internal::releaseTouchListener(listener_);
}

void ScrollView::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    if (!isVisible() || !clipping_) {
        // Without clipping, or when hidden, no rectangle is pushed, so there is none to pop.
        Node::visit(renderer, parentTransform);
        return;
    }
    // Needed only for the clip rectangle. Node::visit is still given the parent's transform,
    // because it applies the node's own.
    const AffineTransform world = parentTransform * getNodeToParentTransform();
    const Size& view = getViewSize();
    renderer.pushClipRect(world.apply(Rect(0, 0, view.width, view.height)));
    Node::visit(renderer, parentTransform);
    // Must match the push above, or the clip would also cut whatever is drawn after this view.
    renderer.popClipRect();
}

}  // namespace engine
