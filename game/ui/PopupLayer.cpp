#include "game/ui/PopupLayer.h"

#include "engine/core/Create.h"
#include "engine/core/RefPtr.h"
#include "engine/director/Director.h"
#include "engine/drawing/Label.h"
#include "engine/drawing/Scale9Sprite.h"
#include "engine/drawing/Sprite.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventKeyboard.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTouch.h"
#include "engine/ui/ControlButton.h"
#include "game/common/CommonUtils.h"
#include "game/ui/ShownInTreeInternal.h"

namespace vantorelle {

namespace {

constexpr engine::Color4B kDimColor{0, 0, 0, 217};
constexpr engine::Color4B kTitleColor{240, 240, 240, 255};
constexpr float kTitleFontSize = 43;
constexpr float kTitleOffset = 55;
constexpr float kDividerOffset = 110;
constexpr const char* kDividerFrame = "window-line.png";

// Pictures come from the loaded sheets; a missing one leaves a gap rather than no popup.
void addCentred(engine::Node* parent, engine::Node* child, const engine::Vec2& position,
                int zOrder = 0) {
    if (child) {
        child->setPosition(position);
        parent->addChild(child, zOrder);
    }
}

}  // namespace

PopupLayer* PopupLayer::create(const std::string& title, float height, bool closable,
                               bool bottomLine) {
    return engine::createAutoreleased<PopupLayer>(title, height, closable, bottomLine);
}

bool PopupLayer::init(const std::string& title, float height, bool closable, bool bottomLine) {
    if (!initWithColor(kDimColor)) {
        return false;
    }
    closeCallback_ = nullptr;
    const engine::Size& size = getContentSize();

    contentPanel_ = engine::Node::create();
    contentPanel_->setName(kPanelName);
    contentPanel_->setContentSize(engine::Size(kPanelWidth, height));
    contentPanel_->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    contentPanel_->setPosition(engine::Vec2(size.width / 2, size.height / 2));
    contentPanel_->setCascadeOpacityEnabled(true);
    addChild(contentPanel_);

    auto* label = engine::Label::createWithSystemFont(title, CommonUtils::getSystemFont(false),
                                                      kTitleFontSize);
    label->setName(kTitleName);
    label->setTextColor(kTitleColor);
    addCentred(contentPanel_, label, engine::Vec2(kPanelWidth / 2, height - kTitleOffset));
    addCentred(contentPanel_, engine::Sprite::createWithSpriteFrameName(kDividerFrame),
               engine::Vec2(kPanelWidth / 2, height - kDividerOffset));

    if (closable) {
        addCloseButton();
    }
    if (bottomLine) {
        addCentred(contentPanel_, engine::Sprite::createWithSpriteFrameName(kDividerFrame),
                   engine::Vec2(kPanelWidth / 2, 0));
    }
    listenForTouchesAndKeys();
    return true;
}

void PopupLayer::addCloseButton() {
    // The highlight is the click picture stretched whole over the button.
    auto* highlight = engine::Scale9Sprite::createWithSpriteFrameName("common-click.png");
    if (highlight) {
        highlight->setScale9Enabled(false);
    }
    closeButton_ = engine::ControlButton::create();
    closeButton_->setName(kCloseButtonName);
    closeButton_->setBackgroundForState(highlight, engine::Control::State::Highlighted);

    // The touch area is half as large again as the cross, for fingers.
    engine::Size iconSize;
    if (auto* icon = engine::Sprite::createWithSpriteFrameName("window-btn-close.png")) {
        iconSize = icon->getContentSize();
        closeButton_->setPreferredSize(engine::Size(iconSize.width * 1.5f, iconSize.height * 1.5f));
        const engine::Size& buttonSize = closeButton_->getContentSize();
        icon->setPosition(engine::Vec2(buttonSize.width / 2, buttonSize.height / 2));
        closeButton_->addChild(icon);
    }
    closeButton_->addTarget(this, &PopupLayer::closeBtnTouchUpInside,
                            engine::Control::EventType::TouchUpInside);
    const engine::Size& panel = contentPanel_->getContentSize();
    addCentred(contentPanel_, closeButton_,
               engine::Vec2(panel.width, panel.height + iconSize.height / 2), 1);
}

void PopupLayer::listenForTouchesAndKeys() {
    auto& dispatcher = engine::Director::getInstance().getEventDispatcher();

    // Modal: every touch stops here while the popup is shown, and a tap outside the panel does
    // not close it. A hidden popup (one that made way for another) blocks nothing.
    auto* touches = engine::EventListenerTouchOneByOne::create();
    touches->setSwallowTouches(true);
    touches->onTouchBegan = [this](engine::Touch*, engine::Event*) {
        return ui_internal::isShownInTree(this);
    };
    dispatcher.addEventListenerWithSceneGraphPriority(touches, this);

    auto* keys = engine::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](engine::KeyCode key, engine::Event* event) {
        if (!ui_internal::isShownInTree(this)) {
            return;
        }
        // The back key is a tap on the close button, so it follows the button's rules; no key
        // goes on to the scene below.
        if (key == engine::KeyCode::Back && closeButton_ && closeButton_->isEnabled()) {
            closeButton_->sendActions(engine::Control::EventType::TouchUpInside);
        }
        event->stopPropagation();
    };
    dispatcher.addEventListenerWithSceneGraphPriority(keys, this);
}

void PopupLayer::closeBtnTouchUpInside(engine::Ref*, engine::Control::EventType) {
    if (closed_) {
        return;
    }
    closed_ = true;
    CommonUtils::playClickSound();
    // The callback may drop the last other reference to the popup.
    engine::RefPtr<PopupLayer> keep(this);
    if (closeCallback_) {
        closeCallback_();
    }
    removeFromParent(true);
}

}  // namespace vantorelle
