// The wait overlay: a dimmed layer over the running scene that takes every touch and key while
// a request runs, with "NetOperating" and cycling dots.

#include "engine/director/Director.h"
#include "engine/drawing/Label.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTouch.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Scene.h"
#include "game/common/CommonUtils.h"
#include "game/common/LocalLanguage.h"
#include "game/online/PlayerInternal.h"

namespace vantorelle::player_internal {

namespace {

// Covers the running scene with a dimmed layer that takes touches and keys, and shows a localized
// text with moving dots. The label, its timer and both listeners hang on that layer, which joins
// the scene last and is returned to the caller. The dot counter lives in the shared RunState and
// restarts with each new label.
constexpr int kOverlayZOrder = 999;
// 217 of 255 is about 85 percent opaque.
constexpr std::uint8_t kOverlayAlpha = 217;
constexpr float kLabelFontSize = 36;
constexpr float kDotInterval = 0.5f;
constexpr int kDotCycle = 6;

}  // namespace

engine::Node* showWaitOverlay() {
    engine::Director& director = engine::Director::getInstance();
    engine::Scene* scene = director.getRunningScene();
    if (!scene) {
        return nullptr;
    }
    engine::LayerColor* layer = engine::LayerColor::create(engine::Color4B{0, 0, 0, kOverlayAlpha});
    if (!layer) {
        return nullptr;
    }
    layer->setName("NetWaitLayer");

    const std::string text = LocalLanguage::getInstance()->localizedString("NetOperating");
    engine::Label* label = engine::Label::createWithSystemFont(
        text, CommonUtils::getSystemFont(false), kLabelFontSize);
    // Without a label the layer still goes up and blocks input, only with no text.
    if (label) {
        label->setName("NetWaitLabel");
        label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        const engine::Size& size = layer->getContentSize();
        label->setPosition(engine::Vec2(size.width * 0.5f, size.height * 0.5f));
        layer->addChild(label);
        runState().waitCounter = 0;
        label->schedule(
            [label, text](float) {
                // The counter rises before the remainder is taken, so the ticks show 1, 2, 3, 4, 5
                // and then 0 dots, one round in 3 seconds. The text is captured by value because
                // the timer outlives this function.
                int dots = ++runState().waitCounter % kDotCycle;
                label->setString(text + std::string(static_cast<std::size_t>(dots), '.'));
            },
            "WaitLabelRefresh", kDotInterval);
    }

    engine::EventDispatcher& dispatcher = director.getEventDispatcher();
    auto* touches = engine::EventListenerTouchOneByOne::create();
    touches->setSwallowTouches(true);
    // Returning true claims the touch, and only a claimed touch is swallowed before it reaches the
    // listeners below.
    touches->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    dispatcher.addEventListenerWithSceneGraphPriority(touches, layer);

    auto* keys = engine::EventListenerKeyboard::create();
    keys->onKeyPressed = [](engine::KeyCode, engine::Event* event) { event->stopPropagation(); };
    keys->onKeyReleased = [](engine::KeyCode, engine::Event* event) { event->stopPropagation(); };
    dispatcher.addEventListenerWithSceneGraphPriority(keys, layer);

    // The high order draws the layer above siblings with a lower one.
    scene->addChild(layer, kOverlayZOrder);
    return layer;
}

}  // namespace vantorelle::player_internal
