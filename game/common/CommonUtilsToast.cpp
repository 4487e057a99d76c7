#include <algorithm>
#include <climits>
#include <vector>

#include "engine/actions/DelayTime.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/Sequence.h"
#include "engine/core/RefPtr.h"
#include "engine/director/Director.h"
#include "engine/drawing/Label.h"
#include "engine/drawing/Scale9Sprite.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouch.h"
#include "engine/events/EventTouch.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Scene.h"
#include "game/common/CommonUtils.h"

namespace vantorelle {

namespace {

// The toast's sprite carries this name; its layer is the sprite's parent.
constexpr const char* kToastName = "MyTipsMsgSprite";
constexpr const char* kToastFrame = "window-tips.png";
constexpr const char* kToastFont = "HelveticaNeue-Light";
constexpr float kToastFontSize = 32;
// Text is wrapped to the scene's width less this, and never wider than kMaxTextWidth.
constexpr float kSideRoom = 120;
constexpr float kMaxTextWidth = 738;
// The sprite is the text plus this padding, and never smaller than kMinSide in either axis.
constexpr float kPadding = 60;
constexpr float kMinSide = 99;

void removeShownToasts(engine::Scene* scene) {
    // A copy: removing changes the scene's child list.
    const std::vector<engine::Node*> children = scene->getChildren();
    for (engine::Node* child : children) {
        if (child->getChildByName(kToastName)) {
            child->removeFromParent(true);
        }
    }
}

// Without the sheet the text still shows, on no background.
engine::Node* createBackground() {
    if (auto* sprite = engine::Scale9Sprite::createWithSpriteFrameName(
            kToastFrame, engine::Rect(13, 13, 2.5f, 2.5f))) {
        return sprite;
    }
    auto* plain = engine::Node::create();
    plain->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    return plain;
}

// Any tap ends the toast and then begins on whatever lies below: the dispatcher hands the
// synthetic touch-began to the listeners under the toast, and a listener that claims it also
// hears this touch's end, so the tap goes through whole.
void dismissOnTap(engine::Layer* layer) {
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    listener->onTouchEnded = [layer](engine::Touch* touch, engine::Event*) {
        layer->removeFromParent(true);
        engine::EventTouch began(engine::EventTouch::Code::Began,
                                 {engine::RefPtr<engine::Touch>(touch)});
        engine::Director::getInstance().getEventDispatcher().dispatchEvent(&began);
    };
    engine::Director::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(
        listener, layer);
}

}  // namespace

void CommonUtils::showMsg(const std::string& text, float seconds) {
    engine::Scene* scene = engine::Director::getInstance().getRunningScene();
    if (!scene) {
        return;
    }
    removeShownToasts(scene);

    auto* layer = engine::Layer::create();
    scene->addChild(layer, INT_MAX);

    engine::Node* sprite = createBackground();
    sprite->setName(kToastName);

    auto* label = engine::Label::createWithSystemFont(text, kToastFont, kToastFontSize);
    const float maxWidth = std::min(scene->getContentSize().width - kSideRoom, kMaxTextWidth);
    if (label->getContentSize().width > maxWidth) {
        label->setDimensions(maxWidth, label->getDimensions().height);
    }
    // Wrapped lines read as one message when each is centred under the one before.
    label->setAlignment(engine::TextAlignment::Center);
    const engine::Size textSize = label->getContentSize();
    sprite->setContentSize(engine::Size(std::max(textSize.width + kPadding, kMinSide),
                                        std::max(textSize.height + kPadding, kMinSide)));
    const engine::Size& spriteSize = sprite->getContentSize();
    label->setPosition(engine::Vec2(spriteSize.width / 2, spriteSize.height / 2));
    sprite->addChild(label);

    const engine::Size& layerSize = layer->getContentSize();
    sprite->setPosition(engine::Vec2(layerSize.width / 2, layerSize.height / 2));
    layer->addChild(sprite);

    // A negative or undefined time removes the toast on the next frame.
    const float shownFor = seconds > 0 ? seconds : 0;
    layer->runAction(engine::Sequence::create(engine::DelayTime::create(shownFor),
                                              engine::RemoveSelf::create()));
    dismissOnTap(layer);
}

}  // namespace vantorelle
