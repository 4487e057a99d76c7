// The course overlays' shared pieces (the overlay layer, the shade with its highlight, the
// message bar, the pointing finger, finishing a step), the tap step showCourseMsg and level 2's
// animated zoom lesson.

#include <algorithm>

#include "engine/actions/Actions.h"
#include "engine/director/Director.h"
#include "engine/drawing/Animate.h"
#include "engine/drawing/ClippingNode.h"
#include "engine/drawing/Label.h"
#include "engine/drawing/Scale9Sprite.h"
#include "engine/drawing/Sprite.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventKeyboard.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTouch.h"
#include "engine/events/EventTouch.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/LayerColor.h"
#include "game/common/CommonUtils.h"
#include "game/play/GameScene.h"
#include "game/play/PlayArt.h"
#include "game/play/PlaySound.h"

namespace vantorelle {
namespace {

using engine::Rect;
using engine::Size;
using engine::Vec2;

// Black at 217 of 255, so about 85 percent opaque: the level stays faintly visible behind the
// shade.
constexpr engine::Color4B kShade{0, 0, 0, 217};
// The margins and the padding are totals for both sides. On an overlay 720 wide the bar is 660 and
// its text at most 600, leaving 30 at each end.
constexpr float kBarMargin = 60;
constexpr float kTextMargin = 120;
constexpr float kBarPadding = 60;
constexpr float kBarGap = 30;
constexpr float kTextSize = 32;
// Stencil pixels below this alpha let the shade through, so the highlight keeps its rounded
// corners.
constexpr float kStencilAlpha = 0.5f;
// The finger's offset from its target between presses. GameSceneCourseDrag.cpp puts the finger
// back using its own copy, so the two must match.
const Vec2 kFingerRest{45, -45};
constexpr float kFingerRestScale = 1.1f;
constexpr float kPressTime = 0.5f;

// An empty rect stands for "no highlight". courseControlBounds() returns one for a missing
// control, and step 7 of level 2 passes one on purpose.
bool isHighlight(const Rect& rect) {
    return !rect.size.isEmpty();
}

// The rounded highlight, as a stencil over `rect`.
engine::Node* makeHighlight(const Rect& rect) {
    // If the art cannot be had, a plain opaque rectangle takes its place. Being fully opaque it
    // passes the stencil's alpha threshold, so the hole is still cut, only with square corners.
    engine::Node* sprite = play::nineSlice("course-shade-square.png", Rect(4, 4, 2, 2), true);
    if (!sprite) {
        sprite = engine::LayerColor::create(engine::Color4B(255, 255, 255, 255));
    }
    sprite->setContentSize(rect.size);
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setPosition(rect.origin);
    return sprite;
}

// Needs the bar to have its parent and its final height already, since the height enters into the
// distance. Without a highlight the bar goes to the middle of the overlay.
void placeBar(engine::Node* bar, const Rect& highlight, bool above) {
    const Size& overlay = bar->getParent()->getContentSize();
    const float barHeight = bar->getContentSize().height;
    if (!isHighlight(highlight)) {
        bar->setPosition(Vec2(overlay.width / 2, overlay.height / 2));
        return;
    }
    // Unless `above` is asked for, the bar goes to the side with more room. On an overlay 2000
    // high, a highlight from 1200 to 1600 has its middle at 1400, so a bar 100 high goes below it,
    // centred at 1200 - 50 - 30 = 1120.
    const bool below = !above && highlight.getMidY() > overlay.height / 2;
    const float y = below ? highlight.getMinY() - barHeight / 2 - kBarGap
                          : highlight.getMaxY() + barHeight / 2 + kBarGap;
    bar->setPosition(Vec2(overlay.width / 2, y));
}

// One touch at a time: the first touch down is followed, others are only claimed.
struct TouchGate {
    int id = -1;
    bool open(const engine::Touch* touch) {
        if (id >= 0) {
            return false;
        }
        id = touch->getId();
        return true;
    }
    // True only for the touch that opened the gate, so lifting a second finger cannot complete a
    // step.
    bool close(const engine::Touch* touch) {
        if (touch->getId() != id) {
            return false;
        }
        id = -1;
        return true;
    }
};

}  // namespace

// --- shared pieces ------------------------------------------------------------------------------

engine::Layer* GameScene::openCourseOverlay() {
    // The keyboard listener is tied to the overlay, so the back key is held only while a step is
    // showing. The scene owns the layer; callers fill it and later pass it to finishCourseStep().
    engine::Layer* overlay = engine::Layer::create();
    overlay->setName(kCourseOverlayName);
    addChild(overlay, kCourseZOrder);
    // The back key must neither pause nor leave the level in the middle of a step.
    auto* keys = engine::EventListenerKeyboard::create();
    keys->onKeyReleased = [](engine::KeyCode, engine::Event* event) { event->stopPropagation(); };
    engine::Director::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(
        keys, overlay);
    return overlay;
}

// The stencil marks what stays bright. Without one the shade covers the whole overlay.
void GameScene::addCourseShade(engine::Layer* overlay, engine::Node* stencil) {
    engine::LayerColor* shade = engine::LayerColor::create(kShade);
    shade->setContentSize(overlay->getContentSize());
    if (!stencil) {
        overlay->addChild(shade);
        return;
    }
    engine::ClippingNode* clip = engine::ClippingNode::create(stencil);
    // A clipping node normally draws inside its stencil; inverted, it draws the shade everywhere
    // but there.
    clip->setInverted(true);
    clip->setAlphaThreshold(kStencilAlpha);
    clip->addChild(shade);
    overlay->addChild(clip);
}

// Returns null for an empty text, and setCourseBarText() accepts that null, so callers can pass
// the result on unchecked.
engine::Node* GameScene::addCourseBar(engine::Layer* overlay, const std::string& text,
                                      const Rect& highlight, bool above) {
    if (text.empty()) {
        return nullptr;
    }
    engine::Node* bar = play::nineSlice("course-bar.png", Rect(13, 13, 2.5f, 2.5f), true);
    if (!bar) {
        // A bare node still carries the text when the bar's art is not there.
        bar = engine::Node::create();
    }
    bar->setName(kCourseBarName);
    bar->setAnchorPoint(Vec2(0.5f, 0.5f));
    engine::Label* label = engine::Label::createWithSystemFont(
        text, CommonUtils::getSystemFont(false), kTextSize, Size(), engine::TextAlignment::Center);
    label->setName(kCourseTextName);
    label->setAnchorPoint(Vec2(0.5f, 0.5f));
    bar->addChild(label);
    // Must come before setCourseBarText(), which takes its width from the parent and does nothing
    // without one. The bar lies over the shade, and the finger, at 2, over both.
    overlay->addChild(bar, 1);
    setCourseBarText(bar, text, highlight, above);
    return bar;
}

void GameScene::setCourseBarText(engine::Node* bar, const std::string& text, const Rect& highlight,
                                 bool above) {
    if (!bar || !bar->getParent()) {
        return;
    }
    auto* label = static_cast<engine::Label*>(bar->getChildByName(kCourseTextName));
    const float width = bar->getParent()->getContentSize().width;
    // Clears the wrapping left by an earlier text, so that the width measured next is that of the
    // unwrapped line. Only a line too wide for the bar is then wrapped, which makes the label, and
    // with it the bar, taller.
    label->setDimensions(0, 0);
    label->setString(text);
    if (label->getContentSize().width > width - kTextMargin) {
        label->setDimensions(width - kTextMargin, 0);
    }
    const Size barSize(width - kBarMargin, label->getContentSize().height + kBarPadding);
    bar->setContentSize(barSize);
    label->setPosition(Vec2(barSize.width / 2, barSize.height / 2));
    // Last, because the position depends on the height just set.
    placeBar(bar, highlight, above);
}

// Starts the finger at rest, enlarged and off to the side, which is the state coursePress()
// expects: the press then brings the tip exactly onto `point` at scale 1.
engine::Sprite* GameScene::addCourseFinger(engine::Layer* overlay, const Vec2& point) {
    engine::Sprite* finger = play::frameSprite("course-finger.png");
    finger->setName(kCourseFingerName);
    // At the fingertip.
    finger->setAnchorPoint(Vec2(0.064f, 0.852f));
    finger->setPosition(point + kFingerRest);
    finger->setScale(kFingerRestScale);
    overlay->addChild(finger, 2);
    return finger;
}

// Moves and shrinks at the same time over half a second. The move is relative, so whoever repeats
// it must bring the finger back to rest first. Each call creates a new action for one sequence.
engine::ActionInterval* GameScene::coursePress() {
    return engine::Spawn::create(engine::MoveBy::create(kPressTime, Vec2() - kFingerRest),
                                 engine::ScaleTo::create(kPressTime, 1.0f));
}

// Includes the board's current zoom and scrolling, so the result holds only until either changes.
// It needs board_ to exist.
Vec2 GameScene::blockWorldPosition(int block) const {
    return board_->convertToWorldSpace(blockPosition(block));
}

void GameScene::finishCourseStep(engine::Layer* overlay, const std::function<void()>& callback,
                                 engine::Touch* handOn) {
    const engine::RefPtr<engine::Touch> touch(handOn);
    // Keeps the layer alive to the end of this function, past its removal from the scene.
    const engine::RefPtr<engine::Layer> keep(overlay);
    // The next step's overlay is on the scene before this one goes.
    if (callback) {
        callback();
    }
    // The removal has to come before the touch is sent out again, or this step's own listener
    // could claim it.
    overlay->removeFromParent();
    if (touch) {
        // During the finishing tap's end this reaches the listeners of before it (the board,
        // the buttons), which then also hear that end; from a timer it takes the touch over
        // for the topmost listener, the next step's overlay.
        engine::EventTouch began(engine::EventTouch::Code::Began, {touch});
        engine::Director::getInstance().getEventDispatcher().dispatchEvent(&began);
    }
}

// --- showCourseMsg ------------------------------------------------------------------------------

void GameScene::showCourseMsg(const std::string& text, bool showFinger, const Rect& highlight,
                              std::function<void()> callback) {
    // With a finger, only a tap that ends on the highlight completes the step, and that tap is
    // passed on to what lies beneath. Without one, a tap anywhere completes it and goes no
    // further.
    engine::Layer* overlay = openCourseOverlay();
    const bool lit = isHighlight(highlight);
    // Without a highlight there is nothing to point at, and so nothing a pointed tap could hit:
    // the step then completes on a tap anywhere.
    const bool pointed = showFinger && lit;
    addCourseShade(overlay, lit ? makeHighlight(highlight) : nullptr);
    // A pointed step forces the bar above the highlight, away from the finger, which hangs below
    // and to the right of the centre.
    addCourseBar(overlay, text, highlight, pointed);
    if (pointed) {
        engine::Sprite* finger =
            addCourseFinger(overlay, Vec2(highlight.getMidX(), highlight.getMidY()));
        // The exact reverse of the press, so each lap ends where it began and needs no reset as
        // the drag demonstrations do.
        auto* release =
            engine::Spawn::create(engine::MoveBy::create(kPressTime, kFingerRest),
                                  engine::ScaleTo::create(kPressTime, kFingerRestScale));
        finger->runAction(
            engine::RepeatForever::create(engine::Sequence::create(coursePress(), release)));
    }

    struct Step {
        std::function<void()> callback;
        TouchGate gate;
        bool done = false;
    };
    // Shared, because the three callbacks below each keep a copy of the pointer and must see the
    // same gate and flag.
    auto step = std::make_shared<Step>();
    step->callback = std::move(callback);
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [step](engine::Touch* touch, engine::Event*) {
        step->gate.open(touch);
        return true;
    };
    // Frees the gate without completing anything, so the next touch can try again.
    listener->onTouchCancelled = [step](engine::Touch* touch, engine::Event*) {
        step->gate.close(touch);
    };
    listener->onTouchEnded = [this, step, overlay, pointed, highlight](engine::Touch* touch,
                                                                       engine::Event*) {
        // The gate is closed first, so the touch is let go whatever the other tests say. A step
        // with an empty callback never completes, so the last step of level 1 passes a function
        // that does nothing.
        if (!step->gate.close(touch) || step->done || !step->callback) {
            return;
        }
        if (!pointed) {
            step->done = true;
            finishCourseStep(overlay, step->callback, nullptr);
            play::playEffect("click");
        } else if (highlight.containsPoint(touch->getLocation())) {
            // Set before finishing, as the touch is sent out again during that call. Where the
            // finger lifts decides, not where it went down. In step 3 of level 1 this tap goes on
            // to turn block 0 black.
            step->done = true;
            finishCourseStep(overlay, step->callback, touch);
        }
    };
    engine::Director::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(
        listener, overlay);
}

// --- level 2's zoom lesson ----------------------------------------------------------------------

void GameScene::showFingerAnimationMsg(const std::string& text, const Rect& highlight,
                                       std::function<void()> callback) {
    // Works like an unpointed showCourseMsg(), but with an animated hand in the middle of the
    // screen and a listener that lets touches through.
    engine::Layer* overlay = openCourseOverlay();
    const bool lit = isHighlight(highlight);
    addCourseShade(overlay, lit ? makeHighlight(highlight) : nullptr);
    addCourseBar(overlay, text, highlight, false);

    const Size frame = play::frameSize("course-finger2_1.png");
    const Size& size = overlay->getContentSize();
    engine::Sprite* hand = play::frameSprite("course-finger2_1.png");
    hand->setName(kCourseFingerName);
    // Half a frame to the right of and below the overlay's centre, whatever the highlight is.
    hand->setPosition(Vec2(size.width / 2 + frame.width / 2, size.height / 2 - frame.height / 2));
    overlay->addChild(hand, 2);
    engine::Animate* pinch = CommonUtils::createFSAnimate("course-finger2", 5, 1.0f / 12, true);
    // Rests for a second between two runs of the animation.
    hand->runAction(engine::RepeatForever::create(
        engine::Sequence::create(pinch, engine::DelayTime::create(1.0f))));

    struct Step {
        std::function<void()> callback;
        TouchGate gate;
        bool done = false;
    };
    auto step = std::make_shared<Step>();
    step->callback = std::move(callback);
    // Not swallowing: the same tap also works the header and control-bar buttons.
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [step](engine::Touch* touch, engine::Event*) {
        step->gate.open(touch);
        return true;
    };
    listener->onTouchCancelled = [step](engine::Touch* touch, engine::Event*) {
        step->gate.close(touch);
    };
    listener->onTouchEnded = [this, step, overlay](engine::Touch* touch, engine::Event*) {
        // Here too a second finger, a finished step or an empty callback changes nothing.
        if (!step->gate.close(touch) || step->done || !step->callback) {
            return;
        }
        step->done = true;
        // No touch is handed on: this listener did not swallow the tap, so sending it out again
        // would make the controls below see it twice.
        finishCourseStep(overlay, step->callback, nullptr);
        play::playEffect("click");
    };
    engine::Director::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(
        listener, overlay);
}

}  // namespace vantorelle
