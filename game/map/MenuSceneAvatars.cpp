// The avatar stacks: the player and the friends on the markers of the levels they have
// reached. A stack of two or more fans out over the full circle when tapped; the next touch
// anywhere folds it back and still goes on to the map.

#include <vector>

#include "engine/actions/DelayTime.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/RotateActions.h"
#include "engine/actions/Sequence.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouch.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Layer.h"
#include "engine/ui/ScrollView.h"
#include "game/map/AvatarPlan.h"
#include "game/map/MenuScene.h"
#include "game/map/PlayerAvatars.h"
#include "game/map/PlayerImageSprite.h"
#include "game/online/Friend.h"
#include "game/online/Player.h"

namespace vantorelle {

namespace {

engine::EventDispatcher& dispatcher() {
    return engine::Director::getInstance().getEventDispatcher();
}

// The avatars hang above the stack's origin (their anchor is (0.5, -0.5)): the touch area is
// the first avatar's unturned frame, w wide and h high, starting h / 2 above the marker centre.
bool isOnAvatar(const engine::Node* stack, const engine::Touch* touch) {
    const engine::Size& size = stack->getContentSize();
    const engine::Rect area(-size.width / 2, size.height / 2, size.width, size.height);
    return area.containsPoint(stack->convertToNodeSpace(touch->getLocation()));
}

void foldBack(engine::Node* stack) {
    stack->stopAllActions();
    for (engine::Node* avatar : stack->getChildren()) {
        // A fan still under way must not fight the fold.
        avatar->stopAllActions();
        avatar->runAction(
            engine::RotateTo::create(MenuScene::kFanSeconds, foldedRotation(avatar->getTag())));
    }
    stack->runAction(
        engine::Sequence::create(engine::DelayTime::create(MenuScene::kFanSeconds),
                                 engine::CallFunc::create([stack] { stack->setLocalZOrder(0); })));
}

}  // namespace

void MenuScene::rebuildAvatarStacks() {
    // A fanned stack goes with the others; its catcher must not outlive it.
    fannedStack_ = nullptr;
    removeChildByName(kAvatarCatcherName);
    avatarLayer_->removeAllChildren();

    const std::vector<Friend> friends = Player::getFriends();
    std::vector<int> levels;
    levels.reserve(friends.size());
    for (const Friend& entry : friends) {
        levels.push_back(entry.passed);
    }
    const int levelCount = static_cast<int>(levelPositions_.size());
    for (const AvatarStackPlan& plan : planAvatarStacks(levels, levelCount)) {
        engine::Node* stack = nullptr;
        for (std::size_t index : plan.members) {
            const Friend& entry = friends[index];
            PlayerImageSprite* avatar = PlayerAvatars::getPlayerImageSprite(
                entry.gameCenterId, entry.facebookId, entry.name);
            if (!avatar) {
                continue;
            }
            if (!stack) {
                stack = engine::Node::create();
                stack->setContentSize(avatar->getContentSize());
                stack->setPosition(levelPositions_[static_cast<std::size_t>(plan.level)]);
                // Shown by the culling pass when near the window, like the markers.
                stack->setVisible(false);
            }
            const int tag = static_cast<int>(stack->getChildrenCount());
            avatar->setTag(tag);
            avatar->setRotation(foldedRotation(tag));
            stack->addChild(avatar, -tag);
        }
        if (stack) {
            avatarLayer_->addChild(stack);
        }
    }
    onScrolled(mapScrollView_);
}

void MenuScene::listenForStackTaps(engine::Node* stack) {
    // Not swallowing, as on the markers: a drag that starts on a stack scrolls the map.
    auto* touches = engine::EventListenerTouchOneByOne::create();
    touches->onTouchBegan = [stack](engine::Touch* touch, engine::Event*) {
        return stack->getChildrenCount() >= 2 && isOnAvatar(stack, touch);
    };
    touches->onTouchEnded = [this, stack](engine::Touch* touch, engine::Event*) {
        stackTapped(stack, touch);
    };
    dispatcher().addEventListenerWithSceneGraphPriority(touches, stack);
}

void MenuScene::stackTapped(engine::Node* stack, engine::Touch* touch) {
    // A stack still turning ignores taps; so does the end of a drag, which carried the stack
    // along under the finger.
    if (!isOnAvatar(stack, touch) || stack->hasRunningActions() || mapScrollView_->isTouchMoved()) {
        return;
    }
    fanOut(stack);
}

void MenuScene::fanOut(engine::Node* stack) {
    const int count = static_cast<int>(stack->getChildrenCount());
    stack->setLocalZOrder(kFannedStackZOrder);
    for (engine::Node* avatar : stack->getChildren()) {
        avatar->stopAllActions();
        avatar->runAction(
            engine::RotateTo::create(kFanSeconds, fannedRotation(avatar->getTag(), count)));
    }
    // Busy while the avatars turn, so that a tap in the meantime starts nothing.
    stack->runAction(engine::DelayTime::create(kFanSeconds));

    // One stack is open at a time.
    foldFannedStack();
    fannedStack_ = stack;
    engine::Layer* catcher = engine::Layer::create();
    catcher->setName(kAvatarCatcherName);
    auto* touches = engine::EventListenerTouchOneByOne::create();
    touches->onTouchBegan = [this](engine::Touch*, engine::Event*) {
        foldFannedStack();
        // Unclaimed: the same touch goes on to the map.
        return false;
    };
    dispatcher().addEventListenerWithSceneGraphPriority(touches, catcher);
    addChild(catcher);
}

void MenuScene::foldFannedStack() {
    if (fannedStack_) {
        foldBack(fannedStack_);
        fannedStack_ = nullptr;
    }
    removeChildByName(kAvatarCatcherName);
}

}  // namespace vantorelle
