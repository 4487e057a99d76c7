/*
 * Turns touches into an on/off state and tells listeners when it changes. Taps, drags and calls
 * from code all end in setOn, which stores the state, moves the thumb and then sends the event.
 * The switch node does the drawing and limits the thumb's travel; its slider position is measured
 * from the track's centre, while touches are measured from the control's left edge. A finger and a
 * running slide both drive that position, so each stops the tagged slide before taking over.
 */
#include "game/ui/WbControlSwitch.h"

#include "engine/actions/ActionTween.h"
#include "engine/drawing/Label.h"
#include "engine/events/Touch.h"
#include "game/ui/ShownInTreeInternal.h"
#include "game/ui/WbControlSwitchNode.h"

namespace vantorelle {

WbControlSwitch* WbControlSwitch::create(engine::Node* onTrack, engine::Node* offTrack,
                                         engine::Node* thumb) {
    return create(onTrack, offTrack, thumb, nullptr, nullptr);
}

WbControlSwitch* WbControlSwitch::create(engine::Node* onTrack, engine::Node* offTrack,
                                         engine::Node* thumb, engine::Label* onLabel,
                                         engine::Label* offLabel) {
    // The object joins the autorelease pool only after setup succeeds, so the failure path can
    // delete it directly without leaving the pool a dangling pointer.
    auto* control = new WbControlSwitch();
    if (!control->initWithMaskNode(onTrack, offTrack, thumb, onLabel, offLabel)) {
        delete control;
        return nullptr;
    }
    control->autorelease();
    return control;
}

bool WbControlSwitch::initWithMaskNode(engine::Node* onTrack, engine::Node* offTrack,
                                       engine::Node* thumb) {
    return initWithMaskNode(onTrack, offTrack, thumb, nullptr, nullptr);
}

bool WbControlSwitch::initWithMaskNode(engine::Node* onTrack, engine::Node* offTrack,
                                       engine::Node* thumb, engine::Label* onLabel,
                                       engine::Label* offLabel) {
    if (!Control::init()) {
        return false;
    }
    on_ = true;
    switchNode_ = WbControlSwitchNode::create(onTrack, offTrack, thumb, onLabel, offLabel);
    if (!switchNode_) {
        return false;
    }
    const engine::Size size = switchNode_->getContentSize();
    // The node's origin is the track's centre: the control spans 0 to the width.
    switchNode_->setPosition(engine::Vec2(size.width / 2, size.height / 2));
    addChild(switchNode_);
    // The node's own setup leaves the thumb at the off end, so it is moved here to match on_; no
    // event is sent.
    switchNode_->setSliderXPosition(switchNode_->getOnPosition());
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    setContentSize(size);
    return true;
}

void WbControlSwitch::setOn(bool on) {
    setOn(on, false);
}

void WbControlSwitch::setOn(bool on, bool animated) {
    // Compared before on_ is overwritten. Callers that pass the current state, such as a cancelled
    // touch, just send the thumb back to its end without an event.
    const bool changed = on != on_;
    on_ = on;
    const float target = on ? switchNode_->getOnPosition() : switchNode_->getOffPosition();
    // A slide still running would carry the thumb to the previous state's end.
    switchNode_->stopActionByTag(kSlideTag);
    if (animated) {
        // Starts from where the thumb is now, so a released drag continues without a jump; a
        // shorter way takes the same time.
        auto* slide = engine::ActionTween::create(kSlideDuration, WbControlSwitchNode::kSliderKey,
                                                  switchNode_->getSliderXPosition(), target);
        slide->setTag(kSlideTag);
        switchNode_->runAction(slide);
    } else {
        switchNode_->setSliderXPosition(target);
    }
    if (changed) {
        sendActions(EventType::ValueChanged);
    }
}

void WbControlSwitch::setEnabled(bool enabled) {
    Control::setEnabled(enabled);
    // The switch node exists only once initWithMaskNode has made it. Its opacity cascades, so this
    // one call dims the tracks, captions and thumb together.
    if (switchNode_) {
        switchNode_->setOpacity(enabled ? kEnabledOpacity : kDisabledOpacity);
    }
}

engine::Vec2 WbControlSwitch::locationFromTouch(const engine::Touch* touch) const {
    return getTouchLocation(touch);
}

bool WbControlSwitch::onTouchBegan(engine::Touch* touch, engine::Event*) {
    if (!isEnabled() || !ui_internal::isShownInTree(this) || !isTouchInside(touch)) {
        return false;
    }
    // The finger takes the thumb over from a slide still running.
    switchNode_->stopActionByTag(kSlideTag);
    moved_ = false;
    // Keeps the grabbed point under the finger and absorbs the different origins. With the thumb
    // at 30 and a touch at 95 the offset is 65, so moving to 80 puts the thumb at 15.
    initialTouchXPosition_ = locationFromTouch(touch).x - switchNode_->getSliderXPosition();
    return true;
}

void WbControlSwitch::onTouchMoved(engine::Touch* touch, engine::Event*) {
    if (!isEnabled()) {
        return;
    }
    // Any move event makes the gesture a drag, however short it is.
    moved_ = true;
    switchNode_->setSliderXPosition(locationFromTouch(touch).x - initialTouchXPosition_);
}

void WbControlSwitch::onTouchEnded(engine::Touch* touch, engine::Event*) {
    // Disabled during the touch: the gesture no longer counts.
    if (!isEnabled()) {
        setOn(on_, true);
        return;
    }
    // After a drag the release point decides, not where the thumb lags; a tap flips.
    const bool on =
        moved_ ? locationFromTouch(touch).x >= switchNode_->getContentSize().width / 2 : !on_;
    setOn(on, true);
}

void WbControlSwitch::onTouchCancelled(engine::Touch*, engine::Event*) {
    // The player did not finish the gesture: the thumb goes back and the state stays.
    setOn(on_, true);
}

}  // namespace vantorelle
