#include <cstdlib>

#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouch.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Layer.h"
#include "engine/ui/ScrollView.h"
#include "game/app/LoadingLayer.h"
#include "game/common/CommonUtils.h"
#include "game/map/MapHooks.h"
#include "game/map/MenuScene.h"
#include "game/progress/LevelInfo.h"

namespace vantorelle {

namespace {

// Counts the notifications of a drag: only every second one culls. One value for every map.
unsigned dragNotifications = 0;

engine::EventDispatcher& dispatcher() {
    return engine::Director::getInstance().getEventDispatcher();
}

// Generous on purpose: a node counts from a whole height beyond its centre.
bool isInView(const engine::Node* node, float bottom, float top) {
    const float y = node->getPosition().y;
    const float height = node->getContentSize().height;
    return y + height > bottom && y - height < top;
}

bool isInside(const engine::Node* node, const engine::Touch* touch) {
    const engine::Vec2 point = node->convertToNodeSpace(touch->getLocation());
    return engine::Rect(engine::Vec2(), node->getContentSize()).containsPoint(point);
}

}  // namespace

void MenuScene::onScrolled(engine::ScrollView* view) {
    if (view != mapScrollView_) {
        return;
    }
    // The map never shows space below its bottom; the new offset reports back here.
    if (view->getContentOffset().y > 0) {
        view->setContentOffset(engine::Vec2(0, 0), false);
        return;
    }
    if (view->isDragging()) {
        if (dragNotifications++ % 2 == 1) {
            cullingPending_ = true;
            return;
        }
    } else {
        dragNotifications = 0;
    }
    cull();
}

void MenuScene::cull() {
    cullingPending_ = false;
    const float bottom = std::abs(mapScrollView_->getContentOffset().y);
    const float top = bottom + mapScrollView_->getViewSize().height;

    for (engine::Node* child : decorationLayer_->getChildren()) {
        child->setVisible(isInView(child, bottom, top));
    }

    const int passed = static_cast<int>(LevelInfo::getInstance()->getPassedNum());
    const int levels = static_cast<int>(levelPositions_.size());
    for (engine::Node* marker : levelLayer_->getChildren()) {
        const bool inView = isInView(marker, bottom, top);
        if (inView && !marker->isVisible()) {
            marker->setVisible(true);
            // Placeholders past the last level carry the level count as tag: never tappable.
            const int tag = marker->getTag();
            if (tag < levels && tag <= passed) {
                listenForLevelTaps(marker);
            }
        } else if (!inView && marker->isVisible()) {
            marker->setVisible(false);
            dispatcher().removeEventListenersForTarget(marker);
        }
    }

    for (engine::Node* stack : avatarLayer_->getChildren()) {
        const bool inView = isInView(stack, bottom, top);
        if (inView && !stack->isVisible()) {
            stack->setVisible(true);
            listenForStackTaps(stack);
        } else if (!inView && stack->isVisible()) {
            stack->setVisible(false);
            dispatcher().removeEventListenersForTarget(stack);
        }
    }
}

void MenuScene::listenForDragEnds() {
    // Heard after the scroll view (the scene is drawn below it), so the drag is over by then.
    auto* touches = engine::EventListenerTouchOneByOne::create();
    touches->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    auto catchUp = [this](engine::Touch*, engine::Event*) {
        if (cullingPending_ && !mapScrollView_->isDragging()) {
            cull();
        }
    };
    touches->onTouchEnded = catchUp;
    touches->onTouchCancelled = catchUp;
    dispatcher().addEventListenerWithSceneGraphPriority(touches, this);
}

void MenuScene::listenForLevelTaps(engine::Node* marker) {
    // Not swallowing: a drag that starts on a marker still scrolls the map.
    auto* touches = engine::EventListenerTouchOneByOne::create();
    touches->onTouchBegan = [marker](engine::Touch* touch, engine::Event*) {
        return isInside(marker, touch);
    };
    touches->onTouchEnded = [this, marker](engine::Touch* touch, engine::Event*) {
        levelTapped(marker, touch);
    };
    dispatcher().addEventListenerWithSceneGraphPriority(touches, marker);
}

void MenuScene::levelTapped(engine::Node* marker, engine::Touch* touch) {
    if (getChildByName(kLoadingName) || !isInside(marker, touch) ||
        mapScrollView_->isTouchMoved()) {
        return;
    }
    CommonUtils::playClickSound();
    LoadingLayer* loading = LoadingLayer::create();
    if (!loading) {
        return;
    }
    loading->setName(kLoadingName);
    const int level = marker->getTag();
    loading->setPrepareStep(
        [loading, level] { loading->setNextScene(mapHooks().createPlayScene(level)); });
    addChild(loading, kLoadingZOrder);
}

}  // namespace vantorelle
