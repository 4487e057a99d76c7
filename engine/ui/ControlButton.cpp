/*
 * Composes a push button out of child nodes, one optional background and one optional title per
 * control state. Setters store a node in a state's slot through setPart, which also keeps the
 * child list in step, and then call needsLayout. That one pass computes the button's size from the
 * parts of every state, shows the pair chosen by getState, and centres it. The base class reports
 * state changes through the same needsLayout, so pressing or disabling takes the same path as
 * changing a part.
 */
#include "engine/ui/ControlButton.h"

#include <algorithm>

#include "engine/core/Create.h"
#include "engine/core/Log.h"

namespace engine {

ControlButton* ControlButton::create() {
    return createAutoreleased<ControlButton>();
}

ControlButton* ControlButton::create(Node* title) {
    return createAutoreleased<ControlButton>(title, static_cast<Node*>(nullptr));
}

ControlButton* ControlButton::create(Node* title, Node* background) {
    return createAutoreleased<ControlButton>(title, background);
}

ControlButton* ControlButton::createWithBackground(Node* background) {
    return createAutoreleased<ControlButton>(static_cast<Node*>(nullptr), background);
}

ControlButton::ControlButton() = default;
ControlButton::~ControlButton() = default;

bool ControlButton::init() {
    return init(nullptr, nullptr);
}

bool ControlButton::init(Node* title, Node* background) {
    if (!Control::init()) {
        return false;
    }
    // Both parts go in before the single layout below, so the first size already counts title and
    // background together. A null part leaves its empty slot as it was.
    setPart(titles_, title, State::Normal, kTitleZOrder);
    setPart(backgrounds_, background, State::Normal, kBackgroundZOrder);
    needsLayout();
    return true;
}

void ControlButton::setBackgroundForState(Node* background, State state) {
    setPart(backgrounds_, background, state, kBackgroundZOrder);
    needsLayout();
}

Node* ControlButton::getBackgroundForState(State state) const {
    return backgrounds_[slot(state)].node.get();
}

void ControlButton::setTitleForState(Node* title, State state) {
    setPart(titles_, title, state, kTitleZOrder);
    needsLayout();
}

Node* ControlButton::getTitleForState(State state) const {
    return titles_[slot(state)].node.get();
}

Node* ControlButton::getCurrentBackground() const {
    return current(backgrounds_, getState());
}

Node* ControlButton::getCurrentTitle() const {
    return current(titles_, getState());
}

void ControlButton::setPreferredSize(const Size& size) {
    preferredSize_ = size;
    needsLayout();
}

void ControlButton::setMargins(float horizontal, float vertical) {
    horizontalMargin_ = horizontal;
    verticalMargin_ = vertical;
    needsLayout();
}

void ControlButton::setPart(std::array<Part, kStates>& parts, Node* node, State state, int zOrder) {
    // A node that is already this button's child passes, which lets one node fill several slots.
    // One owned by another parent is refused and the slot keeps what it had.
    if (node && node->getParent() && node->getParent() != this) {
        logWarning("ControlButton: a background or title that has another parent; ignored");
        return;
    }
    Part& part = parts[slot(state)];
    // Holds a reference to the outgoing node while its slot is overwritten, since it is still
    // compared and perhaps removed below.
    RefPtr<Node> old = part.node;
    if (old.get() == node) {
        return;
    }
    part.node = node;
    // computeSize reads this record because needsLayout stretches the background itself. With the
    // live size, a button that had once grown to 200 wide could not shrink again.
    part.naturalSize = node ? node->getContentSize() : Size();
    if (node && node->getParent() != this) {
        addChild(node, zOrder);
    }
    // The slot already holds the new node here, so a match means another slot still needs the old
    // one. Both arrays are searched because removing the child would take it from every state at
    // once.
    const bool stillUsed = std::any_of(backgrounds_.begin(), backgrounds_.end(),
                                       [&old](const Part& p) { return p.node == old; }) ||
                           std::any_of(titles_.begin(), titles_.end(),
                                       [&old](const Part& p) { return p.node == old; });
    if (old && !stillUsed) {
        removeChild(old.get(), true);
    }
}

Node* ControlButton::current(const std::array<Part, kStates>& parts, State state) {
    Node* own = parts[slot(state)].node.get();
    return own ? own : parts[slot(State::Normal)].node.get();
}

Size ControlButton::computeSize() const {
    const bool preferred = !preferredSize_.isEmpty();
    Size size = preferred ? preferredSize_ : Size();
    for (const Part& title : titles_) {
        if (title.node) {
            // The bounding box counts the title's own scale. With margins 16 and 10, a 100 x 20
            // title asks for 132 x 40; a preferred size of 200 x 30 then gives 200 x 40.
            const Size s = title.node->getBoundingBox().size;
            size.width = std::max(size.width, s.width + 2 * horizontalMargin_);
            size.height = std::max(size.height, s.height + 2 * verticalMargin_);
        }
    }
    if (!preferred) {
        for (const Part& background : backgrounds_) {
            if (background.node) {
                size.width = std::max(size.width, background.naturalSize.width);
                size.height = std::max(size.height, background.naturalSize.height);
            }
        }
    }
    return size;
}

void ControlButton::needsLayout() {
    // Sizing a background may come back here through a subclass of the background's node.
    if (layingOut_) {
        return;
    }
    layingOut_ = true;
    const Size size = computeSize();
    setContentSize(size);
    const Vec2 centre(size.width / 2, size.height / 2);
    Node* background = getCurrentBackground();
    Node* title = getCurrentTitle();
    for (const std::array<Part, kStates>* parts : {&backgrounds_, &titles_}) {
        for (const Part& part : *parts) {
            if (part.node) {
                // Compares nodes, not slots: a node shared by two states would otherwise be hidden
                // again by the slot of the state not shown.
                part.node->setVisible(part.node.get() == background || part.node.get() == title);
            }
        }
    }
    if (background) {
        background->setContentSize(size);
        background->setAnchorPoint(Vec2(0.5f, 0.5f));
        background->setPosition(centre);
    }
    if (title) {
        title->setAnchorPoint(Vec2(0.5f, 0.5f));
        title->setPosition(centre);
    }
    layingOut_ = false;
}

}  // namespace engine
