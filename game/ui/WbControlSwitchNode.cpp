#include "game/ui/WbControlSwitchNode.h"

#include <algorithm>
#include <cmath>

#include "engine/drawing/ClippingNode.h"
#include "engine/drawing/Label.h"
#include "engine/drawing/Scale9Sprite.h"
#include "engine/drawing/Sprite.h"

namespace vantorelle {

namespace {

engine::Size scaledSize(const engine::Node* node) {
    const engine::Size& size = node->getContentSize();
    return engine::Size(size.width * node->getScaleX(), size.height * node->getScaleY());
}

void centreAtOrigin(engine::Node* node) {
    node->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    node->setPosition(engine::Vec2(0, 0));
}

// The stencil must be a node of its own: a copy of the mask's picture at the mask's size. A
// mask that is not a picture gives no stencil, and the captions are not clipped.
engine::Node* stencilLike(const engine::Node* mask) {
    engine::Node* copy = nullptr;
    if (const auto* nine = dynamic_cast<const engine::Scale9Sprite*>(mask)) {
        if (auto* s = engine::Scale9Sprite::createWithSpriteFrame(nine->getSpriteFrame(),
                                                                  nine->getCapInsets())) {
            s->setScale9Enabled(nine->isScale9Enabled());
            s->setFlippedX(nine->isFlippedX());
            s->setPreferredSize(nine->getPreferredSize());
            copy = s;
        }
    } else if (const auto* sprite = dynamic_cast<const engine::Sprite*>(mask)) {
        if (auto* s = engine::Sprite::createWithSpriteFrame(sprite->getSpriteFrame())) {
            s->setFlippedX(sprite->isFlippedX());
            s->setFlippedY(sprite->isFlippedY());
            copy = s;
        }
    }
    if (copy) {
        copy->setScaleX(mask->getScaleX());
        copy->setScaleY(mask->getScaleY());
        centreAtOrigin(copy);
    }
    return copy;
}

}  // namespace

WbControlSwitchNode* WbControlSwitchNode::create(engine::Node* onTrack, engine::Node* offTrack,
                                                 engine::Node* thumb, engine::Label* onLabel,
                                                 engine::Label* offLabel) {
    auto* node = new WbControlSwitchNode();
    if (!node->initWithMaskNode(onTrack, offTrack, thumb, onLabel, offLabel)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

bool WbControlSwitchNode::initWithMaskNode(engine::Node* onTrack, engine::Node* offTrack,
                                           engine::Node* thumb, engine::Label* onLabel,
                                           engine::Label* offLabel) {
    if (!Node::init() || !onTrack || !offTrack || !thumb) {
        return false;
    }
    const engine::Size onSize = scaledSize(onTrack);
    const engine::Size offSize = scaledSize(offTrack);
    const engine::Size thumbSize = scaledSize(thumb);
    const float width = std::max(onSize.width, offSize.width);
    const float height = std::max(onSize.height, offSize.height);
    const float margin = (height - thumbSize.height) / 2;
    onPosition_ = width / 2 - thumbSize.width / 2 - margin;
    offPosition_ = -onPosition_;
    sliderXPosition_ = onPosition_;
    lastEnd_ = onPosition_;

    onTrack_ = onTrack;
    offTrack_ = offTrack;
    thumb_ = thumb;
    onLabel_ = onLabel;
    offLabel_ = offLabel;

    // Drawing order: tracks, captions, thumb on top.
    centreAtOrigin(onTrack_);
    addChild(onTrack_);
    centreAtOrigin(offTrack_);
    addChild(offTrack_);
    captions_ = engine::ClippingNode::create(stencilLike(onTrack_));
    captions_->setAlphaThreshold(kCaptionAlphaThreshold);
    captions_->setCascadeOpacityEnabled(true);
    addChild(captions_);
    for (engine::Label* label : {onLabel_, offLabel_}) {
        if (label) {
            label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
            captions_->addChild(label);
        }
    }
    centreAtOrigin(thumb_);
    addChild(thumb_);

    setContentSize(engine::Size(width, height));
    // Dimming the switch dims every part.
    setCascadeOpacityEnabled(true);
    setSliderXPosition(offPosition_);
    return true;
}

void WbControlSwitchNode::placeCaption(engine::Label* label, float side) {
    if (!label) {
        return;
    }
    const engine::Size& track = getContentSize();
    // Centred in the part of the track the thumb leaves free, as far from the thumb as from the
    // track's end: a caption as tall as the track (a CJK face's line) then still keeps clear
    // of the rounded end, which the rule "as far from the end as from the edges" did not.
    const float thumbEdge = std::abs(offPosition_) - scaledSize(thumb_).width / 2;
    const float inset = (track.width / 2 - thumbEdge) / 2;
    label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    label->setPosition(engine::Vec2(side * inset, 0));
    label->setVisible(true);
}

void WbControlSwitchNode::setSliderXPosition(float x) {
    for (engine::Label* label : {onLabel_, offLabel_}) {
        if (label) {
            label->setVisible(false);
        }
    }
    if (x <= offPosition_) {
        x = offPosition_;
        lastEnd_ = offPosition_;
        offTrack_->setVisible(true);
        onTrack_->setVisible(false);
        placeCaption(offLabel_, 1);
    } else if (x >= onPosition_) {
        x = onPosition_;
        lastEnd_ = onPosition_;
        onTrack_->setVisible(true);
        offTrack_->setVisible(false);
        placeCaption(onLabel_, -1);
    } else {
        // Between the ends the track of the end the thumb is heading for shows.
        const bool leftOff = lastEnd_ == offPosition_;
        onTrack_->setVisible(leftOff);
        offTrack_->setVisible(!leftOff);
    }
    thumb_->setPosition(engine::Vec2(x, 0));
    sliderXPosition_ = x;
}

void WbControlSwitchNode::updateTweenAction(float value, const std::string&) {
    setSliderXPosition(value);
}

}  // namespace vantorelle
