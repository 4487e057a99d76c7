/*
 * Keeps a tree of nodes and walks it to place, tint, start, stop and draw them. A parent holds a
 * reference to each child, while the child's pointer back is a plain one; insertChild makes the
 * link and detachChild cuts it, running the lifecycle hooks if the node is live. Geometry and
 * z-order setters only mark a cached result dirty, and the next read or visit rebuilds it, whereas
 * displayed opacity and colour are pushed down the tree at once. Actions, timers and listeners
 * belong to the director's services with the node as target, so entering, leaving and destruction
 * have to notify those services.
 */
#include "engine/nodes/Node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/core/Create.h"
#include "engine/core/Log.h"
#include "engine/core/RefPtr.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/nodes/Renderer.h"
#include "engine/nodes/Scene.h"

namespace engine {

namespace {

// The services of the director, or null while none exists (a node outliving its director).
Scheduler* scheduler() {
    Director* director = Director::peekInstance();
    return director ? &director->getScheduler() : nullptr;
}

ActionManager* actionManager() {
    Director* director = Director::peekInstance();
    return director ? &director->getActionManager() : nullptr;
}

EventDispatcher* eventDispatcher() {
    Director* director = Director::peekInstance();
    return director ? &director->getEventDispatcher() : nullptr;
}

// The children as they are now, each retained, for walks whose callbacks may change the list.
std::vector<RefPtr<Node>> snapshot(const std::vector<Node*>& children) {
    return {children.begin(), children.end()};
}

}  // namespace

Node* Node::create() {
    return createAutoreleased<Node>();
}

Node::Node() = default;

// Drops everything registered with this node as target before its members go. The exit hooks and
// cleanup are not run from here.
Node::~Node() {
    if (Scheduler* s = scheduler()) {
        s->unscheduleAllForTarget(this);
    }
    if (ActionManager* a = actionManager()) {
        a->removeAllActionsFromTarget(this);
    }
    if (EventDispatcher* d = eventDispatcher()) {
        d->removeEventListenersForTarget(this, false);
    }
    for (Node* child : children_) {
        // A child somebody else still retains outlives this node, so its parent pointer is cleared
        // before the release.
        child->parent_ = nullptr;
        child->release();
    }
}

bool Node::init() {
    return true;
}

// --- children -------------------------------------------------------------------------------

bool Node::isAncestorOf(const Node* node) const {
    // The walk starts at the node itself, so a node counts as its own ancestor. That is how
    // addChild rejects adding a node to itself as well as closing a loop.
    for (const Node* n = node; n; n = n->parent_) {
        if (n == this) {
            return true;
        }
    }
    return false;
}

void Node::addChild(Node* child, int localZOrder) {
    if (!child) {
        logWarning("addChild: null child ignored");
        return;
    }
    if (child->parent_) {
        logWarning("addChild: the node already has a parent; ignored");
        return;
    }
    if (child->isAncestorOf(this)) {
        logWarning("addChild: a node cannot be added to itself or to its descendant; ignored");
        return;
    }
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    // The tag is set before adding because a running parent calls the child's onEnter inside
    // addChild, and the hook should find it there. A child that already has a parent keeps its old
    // tag, as the add will be refused.
    if (child && !child->parent_) {
        child->setTag(tag);
    }
    addChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (child && !child->parent_) {
        child->setName(name);
    }
    addChild(child, localZOrder);
}

// Expects the checks of addChild to have passed: a child that is not null, has no parent and is
// not an ancestor of this node.
void Node::insertChild(Node* child, int localZOrder) {
    child->retain();
    child->parent_ = this;
    child->localZOrder_ = localZOrder;
    // Arrival numbers only grow within one parent, so they are distinct among its children and
    // settle the order of equal z values.
    child->orderOfArrival_ = nextArrival_++;
    children_.push_back(child);
    reorderDirty_ = true;

    // Inherited values are in place before onEnter runs. Without cascading, 255 and white stand
    // for a parent that changes nothing.
    child->updateDisplayedOpacity(cascadeOpacity_ ? displayedOpacity_ : 255);
    child->updateDisplayedColor(cascadeColor_ ? displayedColor_ : Color3B::white());

    if (running_) {
        // The hook may remove the child again, so a reference is held until the checks below are
        // done.
        RefPtr<Node> keep(child);
        child->onEnter();
        // Tested after onEnter, since that hook may have detached or stopped the child. If this
        // node has not finished entering, the child is told later by the walk in
        // onEnterTransitionFinished.
        if (enterFinished_ && child->parent_ == this && child->running_) {
            child->onEnterTransitionFinished();
        }
    }
}

void Node::removeChild(Node* child, bool cleanup) {
    // The beingRemoved_ test stops recursion: an exit hook or cleanup that calls removeFromParent
    // on the same child returns here instead of starting a second removal.
    if (!child || child->parent_ != this || child->beingRemoved_) {
        return;
    }
    detachChild(child, cleanup);
}

void Node::detachChild(Node* child, bool cleanup) {
    // Keeps the child alive through its hooks and the unlinking, whatever they release.
    RefPtr<Node> keep(child);
    child->beingRemoved_ = true;
    // The exit hooks run while the child is still linked, so they can use getParent and getScene.
    // Cleanup comes after them, which also stops actions or timers that a hook started.
    if (child->running_) {
        child->onExitTransitionStarted();
        child->onExit();
    }
    if (cleanup) {
        child->cleanup();
    }
    child->beingRemoved_ = false;
    // The exit hooks may have moved things around; find the child afresh.
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end() || child->parent_ != this) {
        return;
    }
    children_.erase(it);
    child->parent_ = nullptr;
    // Without a parent the displayed values fall back to the node's own, so nothing inherited from
    // the old parent sticks.
    child->updateDisplayedOpacity(255);
    child->updateDisplayedColor(Color3B::white());
    // Deferred: the child may be running the code that removed it.
    child->autorelease();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    // Removes one match only, the first in drawing order; further children with the same tag stay.
    if (Node* child = getChildByTag(tag)) {
        removeChild(child, cleanup);
    }
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = getChildByName(name)) {
        removeChild(child, cleanup);
    }
}

void Node::removeAllChildren(bool cleanup) {
    // Walks a copy because each removal erases from children_. A child that a hook adds meanwhile
    // is not in the copy and stays.
    for (const RefPtr<Node>& child : snapshot(children_)) {
        removeChild(child.get(), cleanup);
    }
}

void Node::removeFromParent(bool cleanup) {
    if (parent_) {
        parent_->removeChild(this, cleanup);
    }
}

void Node::sortAllChildren() const {
    if (!reorderDirty_) {
        return;
    }
    // std::sort does not keep equal elements in order, hence the second key. With (z, arrival)
    // pairs (1, 0), (0, 2) and (0, 1), the result is (0, 1), (0, 2), (1, 0).
    std::sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        if (a->localZOrder_ != b->localZOrder_) {
            return a->localZOrder_ < b->localZOrder_;
        }
        return a->orderOfArrival_ < b->orderOfArrival_;
    });
    reorderDirty_ = false;
}

const std::vector<Node*>& Node::getChildren() const {
    sortAllChildren();
    return children_;
}

Node* Node::getChildByTag(int tag) const {
    // Goes through getChildren so that "first" means first in drawing order, even after a z
    // change. Searching for kInvalidTag finds the first child that was never tagged.
    for (Node* child : getChildren()) {
        if (child->tag_ == tag) {
            return child;
        }
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* child : getChildren()) {
        if (child->name_ == name) {
            return child;
        }
    }
    return nullptr;
}

Scene* Node::getScene() const {
    const Node* root = this;
    while (root->parent_) {
        root = root->parent_;
    }
    // Gives null when the topmost node is not a scene, as in a subtree that has not been added to
    // one yet.
    return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

void Node::setLocalZOrder(int z) {
    if (z == localZOrder_) {
        return;
    }
    // The arrival number is left alone, so a node that returns to its former z takes its old place
    // among its equals.
    localZOrder_ = z;
    if (parent_) {
        parent_->reorderDirty_ = true;
    }
}

// --- geometry -------------------------------------------------------------------------------

void Node::setPosition(const Vec2& position) {
    position_ = position;
    markTransformDirty();
}

void Node::setAnchorPoint(const Vec2& anchor) {
    anchorPoint_ = anchor;
    markTransformDirty();
}

Vec2 Node::getAnchorPointInPoints() const {
    return {anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height};
}

void Node::setContentSize(const Size& size) {
    contentSize_ = size;
    // The anchor in points depends on the size: with anchor x 0.5, widening from 100 to 200 moves
    // it from 50 to 100, which changes the translation.
    markTransformDirty();
}

void Node::setScaleX(float scale) {
    scaleX_ = scale;
    markTransformDirty();
}

void Node::setScaleY(float scale) {
    scaleY_ = scale;
    markTransformDirty();
}

void Node::setScale(float scale) {
    // Uses the virtual per-axis setters, so a subclass overriding those sees uniform scaling too.
    setScaleX(scale);
    setScaleY(scale);
}

void Node::setRotation(float degrees) {
    rotation_ = degrees;
    markTransformDirty();
}

void Node::setVisible(bool visible) {
    visible_ = visible;
}

const AffineTransform& Node::getNodeToParentTransform() const {
    if (transformDirty_) {
        // Scale, then rotate clockwise (y up), then move the anchor point onto the position.
        const float radians = rotation_ * std::numbers::pi_v<float> / 180.0f;
        const float cosine = std::cos(radians);
        const float sine = std::sin(radians);
        AffineTransform t;
        // At 90 degrees the cosine is 0 and the sine 1, so with scale 1 the x axis (1, 0) maps to
        // (0, -1), a clockwise turn.
        t.a = cosine * scaleX_;
        t.b = -sine * scaleX_;
        t.c = sine * scaleY_;
        t.d = cosine * scaleY_;
        const Vec2 anchor = getAnchorPointInPoints();
        // Chosen so that the anchor lands exactly on the position. For size 100 x 50, anchor (0.5,
        // 0.5), scale 2, no rotation and position (200, 100), the anchor is (50, 25) in points and
        // the translation (200 - 100, 100 - 50) = (100, 50).
        t.tx = position_.x - (t.a * anchor.x + t.c * anchor.y);
        t.ty = position_.y - (t.b * anchor.x + t.d * anchor.y);
        transform_ = t;
        transformDirty_ = false;
    }
    return transform_;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    for (const Node* p = parent_; p; p = p->parent_) {
        // Each parent goes on the left, so the node's own transform is applied first and the
        // root's last. The product is not cached; every call climbs to the root.
        t = p->getNodeToParentTransform() * t;
    }
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const {
    // Needs non-zero scales on the node and its ancestors, since a transform that flattens an axis
    // has no inverse.
    return getNodeToWorldTransform().inverse();
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().apply(Rect(0, 0, contentSize_.width, contentSize_.height));
}

Rect Node::getWorldBoundingBox() const {
    return getNodeToWorldTransform().apply(Rect(0, 0, contentSize_.width, contentSize_.height));
}

// --- opacity and colour ---------------------------------------------------------------------

void Node::setOpacity(std::uint8_t opacity) {
    realOpacity_ = opacity;
    // The parent's flag decides whether this node inherits; the node's own flag only concerns its
    // children.
    const bool inherit = parent_ && parent_->cascadeOpacity_;
    updateDisplayedOpacity(inherit ? parent_->displayedOpacity_ : 255);
}

void Node::setColor(const Color3B& color) {
    realColor_ = color;
    const bool inherit = parent_ && parent_->cascadeColor_;
    updateDisplayedColor(inherit ? parent_->displayedColor_ : Color3B::white());
}

void Node::updateDisplayedOpacity(std::uint8_t parentOpacity) {
    displayedOpacity_ = multiplyChannel(realOpacity_, parentOpacity);
    // The recursion ends at a node that does not cascade, as its children do not depend on its
    // displayed value.
    if (cascadeOpacity_) {
        for (Node* child : children_) {
            child->updateDisplayedOpacity(displayedOpacity_);
        }
    }
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    displayedColor_ = {multiplyChannel(realColor_.r, parentColor.r),
                       multiplyChannel(realColor_.g, parentColor.g),
                       multiplyChannel(realColor_.b, parentColor.b)};
    if (cascadeColor_) {
        for (Node* child : children_) {
            child->updateDisplayedColor(displayedColor_);
        }
    }
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (cascadeOpacity_ == enabled) {
        return;
    }
    cascadeOpacity_ = enabled;
    // Only the children are recomputed, because this node's displayed value depends on its
    // parent's flag. Switching off passes 255, which frees them from this node's opacity.
    for (Node* child : children_) {
        child->updateDisplayedOpacity(enabled ? displayedOpacity_ : 255);
    }
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (cascadeColor_ == enabled) {
        return;
    }
    cascadeColor_ = enabled;
    for (Node* child : children_) {
        child->updateDisplayedColor(enabled ? displayedColor_ : Color3B::white());
    }
}

// --- lifecycle ------------------------------------------------------------------------------

void Node::onEnter() {
    // Set before the walk so that a child added by a hook enters at once through insertChild. The
    // running_ test below then keeps a child from entering twice.
    running_ = true;
    // Entering also lifts a pause() made before the node entered.
    resume();
    for (const RefPtr<Node>& child : snapshot(children_)) {
        if (child->parent_ == this && !child->running_) {
            child->onEnter();
        }
    }
}

void Node::onEnterTransitionFinished() {
    // Set first, so a child added during this walk is notified by insertChild; it is missing from
    // the snapshot and is not told twice.
    enterFinished_ = true;
    for (const RefPtr<Node>& child : snapshot(children_)) {
        if (child->parent_ == this && child->running_) {
            child->onEnterTransitionFinished();
        }
    }
}

void Node::onExitTransitionStarted() {
    enterFinished_ = false;
    for (const RefPtr<Node>& child : snapshot(children_)) {
        if (child->parent_ == this && child->running_) {
            child->onExitTransitionStarted();
        }
    }
}

void Node::onExit() {
    // Cleared here too, for an exit that was not preceded by onExitTransitionStarted.
    enterFinished_ = false;
    pause();
    // Cleared before the children leave, so a child added by one of their hooks does not enter a
    // parent that is exiting.
    running_ = false;
    for (const RefPtr<Node>& child : snapshot(children_)) {
        if (child->parent_ == this && child->running_) {
            child->onExit();
        }
    }
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    if (EventDispatcher* d = eventDispatcher()) {
        d->removeEventListenersForTarget(this, false);
    }
    for (const RefPtr<Node>& child : snapshot(children_)) {
        // There is no parent check here, unlike in the lifecycle walks: a child detached during
        // the walk is still cleaned up.
        child->cleanup();
    }
}

void Node::pause() {
    // Remembered so that actions and timers added during the pause start paused as well.
    paused_ = true;
    if (Scheduler* s = scheduler()) {
        s->pauseTarget(this);
    }
    if (ActionManager* a = actionManager()) {
        a->pauseTarget(this);
    }
    if (EventDispatcher* d = eventDispatcher()) {
        d->pauseEventListenersForTarget(this, false);
    }
}

void Node::resume() {
    paused_ = false;
    if (Scheduler* s = scheduler()) {
        s->resumeTarget(this);
    }
    if (ActionManager* a = actionManager()) {
        a->resumeTarget(this);
    }
    if (EventDispatcher* d = eventDispatcher()) {
        d->resumeEventListenersForTarget(this, false);
    }
}

// --- actions --------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) {
        logWarning("runAction: null action ignored");
        return nullptr;
    }
    // On a node that is not running, the action is added paused and waits for the resume in
    // onEnter. This lets actions be set up before the node joins a scene.
    Director::getInstance().getActionManager().addAction(action, this, !running_ || paused_);
    return action;
}

void Node::stopAllActions() {
    if (ActionManager* a = actionManager()) {
        a->removeAllActionsFromTarget(this);
    }
}

void Node::stopAction(Action* action) {
    // An action that runs on another node is left alone, even though the caller holds a valid
    // pointer to it.
    if (ActionManager* a = actionManager(); a && action && action->getTarget() == this) {
        a->removeAction(action);
    }
}

void Node::stopActionByTag(int tag) {
    if (ActionManager* a = actionManager()) {
        a->removeActionByTag(tag, this);
    }
}

Action* Node::getActionByTag(int tag) const {
    ActionManager* a = actionManager();
    return a ? a->getActionByTag(tag, this) : nullptr;
}

std::size_t Node::getNumberOfRunningActions() const {
    ActionManager* a = actionManager();
    return a ? a->getNumberOfRunningActionsInTarget(this) : 0;
}

// --- timers ---------------------------------------------------------------------------------

void Node::schedule(Scheduler::TimerCallback callback, const std::string& key, float interval,
                    unsigned times, float delay) {
    // Starts paused under the same condition as runAction, so a timer set up in init waits until
    // the node enters.
    Director::getInstance().getScheduler().schedule(this, key, std::move(callback), interval, times,
                                                    delay, !running_ || paused_);
}

void Node::scheduleOnce(Scheduler::TimerCallback callback, float delay, const std::string& key) {
    Director::getInstance().getScheduler().scheduleOnce(this, key, std::move(callback), delay,
                                                        !running_ || paused_);
}

void Node::unschedule(const std::string& key) {
    if (Scheduler* s = scheduler()) {
        s->unschedule(this, key);
    }
}

bool Node::isScheduled(const std::string& key) const {
    Scheduler* s = scheduler();
    return s && s->isScheduled(this, key);
}

void Node::unscheduleAllCallbacks() {
    if (Scheduler* s = scheduler()) {
        // Read before the timers are dropped, because the pause is put back from it afterwards.
        const bool wasPaused = s->isTargetPaused(this);
        s->unscheduleAllForTarget(this);
        // Keep the pause of a node that is still in a tree but not running.
        if (wasPaused) {
            s->pauseTarget(this);
        }
    }
}

void Node::scheduleUpdate(int priority) {
    // The lambda holds a plain this and does not keep the node alive, so the update must be
    // unscheduled by the time the node is destroyed. The call inside is virtual and reaches a
    // subclass's update.
    Director::getInstance().getScheduler().scheduleUpdate(
        this, priority, [this](float dt) { update(dt); }, !running_ || paused_);
}

void Node::unscheduleUpdate() {
    if (Scheduler* s = scheduler()) {
        s->unscheduleUpdate(this);
    }
}

bool Node::isUpdateScheduled() const {
    Scheduler* s = scheduler();
    return s && s->isUpdateScheduled(this);
}

void Node::update(float dt) {
    (void)dt;
}

// --- drawing --------------------------------------------------------------------------------

void Node::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    if (!visible_) {
        return;
    }
    const AffineTransform world = parentTransform * getNodeToParentTransform();
    // The split below relies on sorted children: the negative z values must form the front of the
    // list.
    sortAllChildren();
    std::size_t i = 0;
    for (; i < children_.size() && children_[i]->localZOrder_ < 0; ++i) {
        children_[i]->visit(renderer, world);
    }
    draw(renderer, world);
    // Continues from the same index, so each child is visited on one side of draw only. Children
    // with z -1, 0 and 2 give the order -1, this node, 0, 2.
    for (; i < children_.size(); ++i) {
        children_[i]->visit(renderer, world);
    }
}

void Node::draw(Renderer& renderer, const AffineTransform& transform) {
    (void)renderer;
    (void)transform;
}

}  // namespace engine
