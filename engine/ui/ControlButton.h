#pragma once

#include <array>

#include "engine/core/RefPtr.h"
#include "engine/ui/Control.h"

namespace engine {

// A push button: a background and a title per state, any other children (icons) drawn between
// them. Backgrounds and titles are plain nodes (a nine-slice sprite, a label); the button sizes
// each background with setContentSize and centres backgrounds and titles in itself (their
// anchor becomes their centre). A state without its own background or title shows the normal
// state's. Pressing changes only what is shown: there is no zoom or other press effect.
//
// Size, per axis, the largest of:
//   - the preferred size, when one is set;
//   - each state's title plus a margin on both sides;
//   - when no preferred size is set, each state's background at the size it had when given.
// Taking every state keeps the button the same size whatever state it shows. A button with
// nothing at all is 0 x 0 (it claims no touch).
class ControlButton : public Control {
public:
    static constexpr float kDefaultHorizontalMargin = 16;
    static constexpr float kDefaultVerticalMargin = 10;
    // Backgrounds are drawn below every other child, titles above the usual z-orders.
    static constexpr int kBackgroundZOrder = -1000000;
    static constexpr int kTitleZOrder = 1000000;

    static ControlButton* create();
    // A button without background; the title is the normal state's.
    static ControlButton* create(Node* title);
    // Either may be null.
    static ControlButton* create(Node* title, Node* background);
    // A button without title.
    static ControlButton* createWithBackground(Node* background);

    ControlButton();
    ~ControlButton() override;
    using Control::init;
    bool init() override;
    virtual bool init(Node* title, Node* background);

    // Null removes the state's own background (it then shows the normal one). A node may serve
    // several states; the button keeps it as a child while any state uses it.
    void setBackgroundForState(Node* background, State state);
    // The state's own background, null when it has none.
    Node* getBackgroundForState(State state) const;
    void setTitleForState(Node* title, State state);
    Node* getTitleForState(State state) const;
    // What the button shows now (after falling back to the normal state), or null.
    Node* getCurrentBackground() const;
    Node* getCurrentTitle() const;

    // A zero size means none.
    void setPreferredSize(const Size& size);
    const Size& getPreferredSize() const { return preferredSize_; }
    void setMargins(float horizontal, float vertical);
    float getHorizontalMargin() const { return horizontalMargin_; }
    float getVerticalMargin() const { return verticalMargin_; }

    // Lays out again: call after changing a title's text or a background's own size.
    void needsLayout() override;

private:
    static constexpr std::size_t kStates = 4;

    struct Part {
        RefPtr<Node> node;
        // Backgrounds: the size the node had when given.
        Size naturalSize;
    };

    static std::size_t slot(State state) { return static_cast<std::size_t>(state); }
    void setPart(std::array<Part, kStates>& parts, Node* node, State state, int zOrder);
    static Node* current(const std::array<Part, kStates>& parts, State state);
    Size computeSize() const;

    std::array<Part, kStates> backgrounds_;
    std::array<Part, kStates> titles_;
    Size preferredSize_;
    float horizontalMargin_ = kDefaultHorizontalMargin;
    float verticalMargin_ = kDefaultVerticalMargin;
    bool layingOut_ = false;
};

}  // namespace engine
