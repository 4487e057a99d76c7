#pragma once

// ScrollView: a window (the view) onto a larger node (the container) that the player pans
// with one finger and zooms with two.
//   - geometry: view size, container and its size, content offset and its allowed range
//   - zoom: a range, set at once or over a duration, around the view's centre
//   - offset: set at once or over a duration
//   - touches: one-finger pan, two-finger pinch, whether the current touch has moved
//   - the delegate, told after every scroll and zoom
//   - clipping to the view rectangle
//
// Terms. The content offset is the container's position in the view's coordinates (the
// container's anchor is kept at its bottom-left corner): (0, 0) shows the container's
// bottom-left corner at the view's bottom-left corner, and a negative y shows higher parts.
// The zoom is the container's scale.
//
// The allowed range, per axis, at zoom z, lies between two limits:
//     getMinContainerOffset() = view size - container size * z
//         (the container's top-right corner on the view's top-right corner),
//     getMaxContainerOffset() = (0, 0)
//         (the container's bottom-left corner on the view's bottom-left corner).
// For a container larger than the view the first is the lower limit: the container may move
// until its edge meets the view's edge. For a smaller one it is the upper limit, and the
// container may move anywhere inside the view. So, per axis, lo = min(first, 0) and
// hi = max(first, 0) bound the offset, and getMinContainerOffset() shows the top of the
// content in any case.
//
// Clamp rule. Touches keep the offset in the allowed range. After a touch step that does not
// change the zoom (a pan), each axis is clamped to [min(lo, before), max(hi, before)],
// where `before` is the offset before the step: an offset that code placed outside the range
// is never pushed further out, and comes back in as soon as the finger moves that way. After
// a pinch step that changes the zoom, each axis is clamped to [lo, hi] of the new zoom, so
// zooming out never leaves the content outside. Offsets set by code (setContentOffset, also
// animated, and the offsets that setZoomScale derives) are taken as given: a delegate builds
// stricter rules on top, such as centring a container smaller than the view from onScrolled.
//
// Panning is exact, without inertia or bounce: once the touch has moved more than
// kMoveThreshold from where it began, the content follows the finger one to one (from the
// touch's starting point, so nothing of the first movement is lost).
//
// A zoomable board, for example: direction None, zoom range [fit, 1], setZoomScale(0) to
// start at the fit (both notifications run once); its delegate's onScrolled clamps each axis
// to [lo, hi] and puts an axis where hi > 0 (the board is smaller than the view) at hi / 2,
// detaching itself while it sets that offset. Pinches then zoom around the fingers and the
// board stays in view, centred where it is smaller.

#include "engine/core/RefPtr.h"
#include "engine/nodes/Node.h"

namespace engine {

class Event;
class EventListenerTouchOneByOne;
class ScrollViewDelegate;
class Touch;

class ScrollView : public Node {
public:
    // None pans in both axes like Both; it is the natural choice for a zoomable board.
    enum class Direction { None = -1, Horizontal = 0, Vertical = 1, Both = 2 };

    // Points a touch must move from its start before it counts as moved and starts panning.
    static constexpr float kMoveThreshold = 8;
    // The duration of setContentOffset(..., true) and setZoomScale(..., true).
    static constexpr float kAnimationDuration = 0.2f;

    // A null container gets an empty plain node.
    static ScrollView* create(const Size& viewSize, Node* container = nullptr);
    ScrollView();
    ~ScrollView() override;
    using Node::init;
    bool init() override;
    virtual bool init(const Size& viewSize, Node* container);

    // --- geometry --------------------------------------------------------------------------
    // The view size is the node's content size; setContentSize sets the view size.
    void setViewSize(const Size& size);
    const Size& getViewSize() const { return getContentSize(); }
    void setContentSize(const Size& size) override;

    // Replaces the container (the old one is removed); its anchor becomes (0, 0) and its
    // position the content offset (0, 0). Null is ignored.
    void setContainer(Node* container);
    Node* getContainer() const { return container_; }
    // The container's unscaled size; what scrolls is this times the zoom.
    void setContainerSize(const Size& size);
    const Size& getContainerSize() const;

    void setDirection(Direction direction) { direction_ = direction; }
    Direction getDirection() const { return direction_; }

    // --- offset ----------------------------------------------------------------------------
    Vec2 getContentOffset() const;
    // Notifies onScrolled even when the offset does not change. Animated: over
    // kAnimationDuration, replacing an offset animation in progress.
    void setContentOffset(const Vec2& offset, bool animated = false);
    // Linear over `duration` seconds of frame time, onScrolled every frame; a duration of 0
    // or less sets it at once.
    void setContentOffsetInDuration(const Vec2& offset, float duration);
    // The two limits of the allowed range (see above); the first may exceed the second.
    Vec2 getMinContainerOffset() const;
    Vec2 getMaxContainerOffset() const;

    // --- zoom ------------------------------------------------------------------------------
    // The range is [min, max]; when min exceeds max, max wins. Values of 0 or less are
    // ignored. Changing the range does not change the zoom.
    void setMinZoomScale(float scale);
    void setMaxZoomScale(float scale);
    float getMinZoomScale() const { return minScale_; }
    float getMaxZoomScale() const { return maxScale_; }
    float getZoomScale() const;
    // Clamps to the range and zooms around the view's centre (the point at the centre stays
    // there), which may move the offset (onScrolled); then notifies onZoomed even when the
    // zoom did not change, so a delegate can lay out from the first call. Animated: over
    // kAnimationDuration, replacing a zoom animation in progress.
    void setZoomScale(float scale, bool animated = false);
    // Linear over `duration` seconds, each frame as setZoomScale; 0 or less sets it at once.
    void setZoomScaleInDuration(float scale, float duration);

    bool isScrollAnimating() const;
    bool isZoomAnimating() const;
    void stopAnimations();

    // --- delegate --------------------------------------------------------------------------
    // Not owned. Told synchronously, so a change made from inside a notification is reported
    // again at once; a delegate that must not hear its own change detaches itself meanwhile.
    void setDelegate(ScrollViewDelegate* delegate) { delegate_ = delegate; }
    ScrollViewDelegate* getDelegate() const { return delegate_; }

    // --- touches ---------------------------------------------------------------------------
    // A touch is claimed when it begins inside the view (visible, touch enabled, fewer than
    // two fingers down); a claimed touch stops the animations. Two fingers pinch: the zoom is
    // the zoom at the second finger's arrival times the ratio of the fingers' distances
    // (clamped to the range), and the container point that was under their midpoint stays
    // under it, so two fingers also pan. Lifting one finger goes back to panning with the
    // other. Axes that the direction does not scroll are never moved by touches.
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    // The view passes its touches on to listeners below it unless set to swallow them.
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const { return swallowTouches_; }
    // Whether the current touch (or the last one, once it ended) has moved past the threshold
    // or became a pinch; cleared when the next touch begins.
    bool isTouchMoved() const { return touchMoved_; }
    // A finger is down and has moved.
    bool isDragging() const { return touchCount_ > 0 && touchMoved_; }
    int getTouchCount() const { return touchCount_; }

    // --- drawing ---------------------------------------------------------------------------
    // On by default: the subtree is drawn only inside the view rectangle.
    void setClippingToBounds(bool clipping) { clipping_ = clipping; }
    bool isClippingToBounds() const { return clipping_; }
    void visit(Renderer& renderer, const AffineTransform& parentTransform) override;

    void onEnter() override;
    void onExit() override;

protected:
    // Subclasses react to every offset change here, before the delegate hears of it.
    virtual void offsetChanged() {}

    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

    // The touch's location in the view's coordinates.
    Vec2 viewLocation(const Touch* touch) const;
    bool isInsideView(const Vec2& viewPoint) const;

private:
    struct Finger {
        bool down = false;
        int id = 0;
        Vec2 location;  // in view coordinates, at its last report
    };

    void moveOffset(const Vec2& offset);
    void notifyScrolled();
    void notifyZoomed();
    void applyZoom(float scale, const Vec2& viewPoint);
    float clampZoom(float scale) const;
    // The clamp rule above, applied to a touch step from the current offset to `wanted`.
    Vec2 clampTouchStep(const Vec2& wanted, bool zoomed) const;
    void beginPinch();
    void pinchStep();
    void releaseFinger(int id);
    Finger* finger(int id);
    void registerListener();
    void unregisterListener();

    Node* container_ = nullptr;
    Direction direction_ = Direction::Both;
    float minScale_ = 1;
    float maxScale_ = 1;
    ScrollViewDelegate* delegate_ = nullptr;
    bool clipping_ = true;

    bool touchEnabled_ = true;
    bool swallowTouches_ = false;
    RefPtr<EventListenerTouchOneByOne> listener_;
    Finger fingers_[2];
    int touchCount_ = 0;
    bool touchMoved_ = false;
    Vec2 touchStart_;
    // The pan's reference point (view coordinates) for a single finger.
    Vec2 panFrom_;
    // The pinch: distance and zoom at its start, the container point under the midpoint.
    float pinchStartDistance_ = 0;
    float pinchStartScale_ = 1;
    Vec2 pinchAnchor_;

    // Animations: start, target, elapsed and duration.
    Vec2 offsetFrom_, offsetTo_;
    float offsetElapsed_ = 0, offsetDuration_ = 0;
    float zoomFrom_ = 1, zoomTo_ = 1;
    float zoomElapsed_ = 0, zoomDuration_ = 0;
};

}  // namespace engine
