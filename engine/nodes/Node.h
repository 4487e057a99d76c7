#pragma once

// Node: the element of the scene graph.
//   - creation and the child list (z-order, then insertion), tag and name lookups
//   - geometry: position, anchor point, content size, scale, rotation, visibility, transforms
//   - opacity and colour, optionally cascading to children
//   - lifecycle hooks: entered, entering finished, exit starting, exited; cleanup on removal
//   - actions, timers and the per-frame update, paused and resumed with the node
//   - visiting for drawing

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/AffineTransform.h"
#include "engine/core/Color.h"
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/scheduler/Scheduler.h"

namespace engine {

class Action;
class Renderer;
class Scene;

class Node : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    static Node* create();
    Node();
    ~Node() override;
    // Subclasses that add an init with parameters must also write `using Base::init;`, or the
    // build's -Woverloaded-virtual reports the hidden init().
    virtual bool init();

    // --- children -------------------------------------------------------------------------
    // A parent holds one reference to each child. Adding a node that already has a parent, the
    // node itself or one of its ancestors is reported and ignored.
    virtual void addChild(Node* child, int localZOrder = 0);
    void addChild(Node* child, int localZOrder, int tag);
    void addChild(Node* child, int localZOrder, const std::string& name);

    // Removing a node that is not a child (or removing twice) does nothing. The parent's
    // reference is given back at the end of the frame, so a node may remove itself from inside
    // its own callback, action or touch handler and keep running until that returns.
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren(bool cleanup = true);
    void removeFromParent(bool cleanup = true);

    // Ordered by local z-order, then by the order of adding (the drawing order).
    const std::vector<Node*>& getChildren() const;
    std::size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    // The first direct child with that tag or name; null when none.
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    // The root of the tree when it is a scene.
    Scene* getScene() const;

    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }

    virtual void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZOrder_; }

    // --- geometry --------------------------------------------------------------------------
    // The position is where the anchor point lies in the parent's space. The anchor point is
    // normalised to the content size ((0, 0) bottom-left, (1, 1) top-right).
    virtual void setPosition(const Vec2& position);
    const Vec2& getPosition() const { return position_; }
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return anchorPoint_; }
    Vec2 getAnchorPointInPoints() const;
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return contentSize_; }

    virtual void setScaleX(float scale);
    virtual void setScaleY(float scale);
    // Both axes, through setScaleX and setScaleY.
    void setScale(float scale);
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // The x scale (equal to y for a uniform scale).
    float getScale() const { return scaleX_; }

    // Degrees, clockwise positive.
    virtual void setRotation(float degrees);
    float getRotation() const { return rotation_; }

    virtual void setVisible(bool visible);
    bool isVisible() const { return visible_; }

    // Maps node space to parent space.
    const AffineTransform& getNodeToParentTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // The content rectangle (0, 0, width, height) in the parent's space / in world space.
    Rect getBoundingBox() const;
    Rect getWorldBoundingBox() const;

    // --- opacity and colour ---------------------------------------------------------------
    // The displayed value is the node's own times that of a cascading parent.
    virtual void setOpacity(std::uint8_t opacity);
    std::uint8_t getOpacity() const { return realOpacity_; }
    std::uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return realColor_; }
    const Color3B& getDisplayedColor() const { return displayedColor_; }
    void setCascadeOpacityEnabled(bool enabled);
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    void setCascadeColorEnabled(bool enabled);
    bool isCascadeColorEnabled() const { return cascadeColor_; }
    // Recompute the displayed value from the parent's; overridden by nodes that cache colours.
    virtual void updateDisplayedOpacity(std::uint8_t parentOpacity);
    virtual void updateDisplayedColor(const Color3B& parentColor);

    // --- lifecycle -------------------------------------------------------------------------
    // Called in this order over a node's time in the running scene: entered, entering
    // finished; then exit starting, exited. Overrides call the base first. A node added to a
    // running parent enters at once (and finishes entering at once if the parent has).
    virtual void onEnter();
    virtual void onEnterTransitionFinished();
    virtual void onExitTransitionStarted();
    virtual void onExit();
    bool isRunning() const { return running_; }

    // Stops the actions, timers and listeners of this node and of all its descendants.
    virtual void cleanup();

    // Pauses this node's actions, timers, update and listeners (not its children's).
    // Exiting pauses; entering resumes.
    virtual void pause();
    virtual void resume();
    bool isPaused() const { return paused_; }

    // --- actions ---------------------------------------------------------------------------
    // Runs the action on this node; returns it. The node keeps it until it is done or stopped.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    std::size_t getNumberOfRunningActions() const;
    bool hasRunningActions() const { return getNumberOfRunningActions() > 0; }

    // --- timers ----------------------------------------------------------------------------
    // Keyed timers on this node, paused while the node is not running (see Scheduler).
    void schedule(Scheduler::TimerCallback callback, const std::string& key, float interval = 0,
                  unsigned times = Scheduler::kForever, float delay = -1);
    void scheduleOnce(Scheduler::TimerCallback callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();
    // Calls `update` every frame.
    void scheduleUpdate(int priority = 0);
    void unscheduleUpdate();
    bool isUpdateScheduled() const;
    virtual void update(float dt);

    // --- drawing ---------------------------------------------------------------------------
    // Draws this subtree: children below z 0, this node, the rest. Invisible subtrees are
    // skipped. Nodes that change drawing state for their subtree (clipping) override it.
    virtual void visit(Renderer& renderer, const AffineTransform& parentTransform);
    // Draws this node alone; `transform` maps node space to the world.
    virtual void draw(Renderer& renderer, const AffineTransform& transform);

    // Sorts the children when their order changed; called by visits and lookups.
    void sortAllChildren() const;

private:
    friend class EventDispatcher;

    void insertChild(Node* child, int localZOrder);
    void detachChild(Node* child, bool cleanup);
    void markTransformDirty() { transformDirty_ = true; }
    bool isAncestorOf(const Node* node) const;

    Node* parent_ = nullptr;
    // Sorted lazily: out of order while `reorderDirty_`.
    mutable std::vector<Node*> children_;
    mutable bool reorderDirty_ = false;
    int tag_ = kInvalidTag;
    std::string name_;
    int localZOrder_ = 0;
    unsigned long long orderOfArrival_ = 0;
    unsigned long long nextArrival_ = 0;

    Vec2 position_;
    Vec2 anchorPoint_;
    Size contentSize_;
    float scaleX_ = 1;
    float scaleY_ = 1;
    float rotation_ = 0;
    bool visible_ = true;
    mutable AffineTransform transform_;
    mutable bool transformDirty_ = true;

    std::uint8_t realOpacity_ = 255;
    std::uint8_t displayedOpacity_ = 255;
    Color3B realColor_;
    Color3B displayedColor_;
    bool cascadeOpacity_ = false;
    bool cascadeColor_ = false;

    bool running_ = false;
    bool enterFinished_ = false;
    bool paused_ = false;
    bool beingRemoved_ = false;
    // The node's place in drawing order, numbered by the event dispatcher for each dispatch.
    mutable unsigned drawingOrder_ = 0;
};

}  // namespace engine
