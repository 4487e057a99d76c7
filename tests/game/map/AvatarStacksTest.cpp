// The avatar stacks on the real map and art: built from the friends list, culled with the
// markers, rebuilt on "MenuRank", fanned by a tap and folded by the next touch.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MapFixture.h"
#include "engine/drawing/Label.h"
#include "engine/events/EventDispatcher.h"
#include "engine/nodes/Layer.h"
#include "engine/ui/ScrollView.h"
#include "game/common/CommonUtils.h"
#include "game/map/PlayerImageSprite.h"
#include "game/online/Player.h"

namespace vantorelle {
namespace {

using engine::Node;
using engine::Vec2;

class AvatarStacksTest : public test::MapFixture {
protected:
    // The player's name and friends are not among the things MapFixture::TearDown resets, so they
    // are cleared here before the next test.
    void TearDown() override {
        Player::resetRunState();
        MapFixture::TearDown();
    }

    // Friends named by their display names, each on the level given.
    static std::vector<Friend> friendsOn(const std::vector<std::pair<std::string, int>>& entries) {
        // The display name goes in as base64, while the tests expect the plain name on the plate.
        // The id is built from the name, so different names give different ids.
        std::vector<Friend> friends;
        for (const auto& [name, level] : entries) {
            friends.push_back(
                Friend{"id-" + name, "", "", CommonUtils::base64Encrypt(name.c_str()), level});
        }
        return friends;
    }

    // Finds a stack by its place, since it must stand exactly on its level's marker position; the
    // comparison has no tolerance. The level must be a valid index, and nullptr means that nobody
    // stands there. A rebuild replaces the stacks, so look them up again after one.
    static Node* stackOn(MenuScene* map, int level) {
        const Vec2& centre = map->getLevelPositions()[static_cast<std::size_t>(level)];
        for (Node* stack : map->getAvatarLayer()->getChildren()) {
            if (stack->getPosition() == centre) {
                return stack;
            }
        }
        return nullptr;
    }

    // The name on an avatar's plate; empty without a plate.
    std::string nameOf(const Node* avatar) {
        std::vector<Node*> labels = driver().findAll(
            [](const Node* n) { return dynamic_cast<const engine::Label*>(n) != nullptr; }, avatar);
        return labels.empty() ? std::string() : static_cast<engine::Label*>(labels[0])->getString();
    }

    // Reads the avatars by tag and not by child order, which the falling z orders would turn
    // round. Tags must run from 0 without a gap.
    std::vector<std::string> namesIn(const Node* stack) {
        std::vector<std::string> names;
        for (int tag = 0; tag < static_cast<int>(stack->getChildrenCount()); ++tag) {
            names.push_back(nameOf(stack->getChildByTag(tag)));
        }
        return names;
    }

    static std::vector<float> rotationsIn(const Node* stack) {
        std::vector<float> angles;
        for (int tag = 0; tag < static_cast<int>(stack->getChildrenCount()); ++tag) {
            angles.push_back(stack->getChildByTag(tag)->getRotation());
        }
        return angles;
    }

    // Counts the listeners bound to this very node, which shows whether a culled stack has stopped
    // listening for touches.
    std::size_t listenersOf(const Node* node) {
        return driver().director().getEventDispatcher().getListenersForTarget(node).size();
    }

    // A point on the unturned first avatar of a stack, which hangs above the marker.
    static Vec2 onAvatar(const Node* stack) {
        // Converted at the moment of the call, so take the point again once the map has scrolled.
        return stack->convertToWorldSpace(Vec2(0, stack->getContentSize().height));
    }

    // Opening a level now only notes its index and returns an empty scene. The hook captures the
    // fixture; resetMapHooks in MapFixture::TearDown takes it away before the fixture goes.
    std::vector<int>& recordPlayScenes() {
        mapHooks().createPlayScene = [this](int level) -> engine::Scene* {
            playScenes_.push_back(level);
            return engine::Scene::create();
        };
        return playScenes_;
    }

    std::vector<int> playScenes_;
};

// Passing three levels, indices 0 to 2, makes index 3 the current one. A lone avatar has nothing
// to fan, so the tap must leave no catcher, no turn and no raised z order, even after half a
// second.
TEST_F(AvatarStacksTest, ThePlayerStandsAloneOnTheCurrentLevelAndIgnoresTaps) {
    passLevels(3);
    Player::setFBName("Ann");
    MenuScene* map = runMap();
    ASSERT_EQ(map->getAvatarLayer()->getChildrenCount(), 1u);
    Node* stack = stackOn(map, 3);
    ASSERT_NE(stack, nullptr);
    ASSERT_EQ(stack->getChildrenCount(), 1u);
    auto* avatar = dynamic_cast<PlayerImageSprite*>(stack->getChildByTag(0));
    ASSERT_NE(avatar, nullptr);
    EXPECT_EQ(stack->getContentSize(), avatar->getContentSize());
    EXPECT_EQ(nameOf(avatar), "Ann");
    EXPECT_TRUE(driver().isShown(avatar));

    driver().tap(onAvatar(stack));
    driver().advance(0.5);
    EXPECT_EQ(map->getChildByName(MenuScene::kAvatarCatcherName), nullptr);
    EXPECT_FLOAT_EQ(avatar->getRotation(), 0);
    EXPECT_EQ(stack->getLocalZOrder(), 0);
}

// Ten want to stand on level 0: the player, who has passed nothing, and f1 to f9. Eight fit, so f8
// and f9 are left out. "beyond" at 1138 and "below" at -1 are off the map, which leaves two
// stacks.
TEST_F(AvatarStacksTest, AFullStackShowsEightAndLaterFriendsStillStandOnTheirLevels) {
    std::vector<std::pair<std::string, int>> entries;
    for (int i = 1; i <= 9; ++i) {
        entries.push_back({"f" + std::to_string(i), 0});
    }
    entries.push_back({"later", 2});
    entries.push_back({"beyond", 1138});
    entries.push_back({"below", -1});
    Player::setFriends(friendsOn(entries));
    MenuScene* map = runMap();

    ASSERT_EQ(map->getAvatarLayer()->getChildrenCount(), 2u);
    Node* full = stackOn(map, 0);
    ASSERT_NE(full, nullptr);
    // The player (no name) first, then the first seven friends; the rest of level 0 is left out.
    EXPECT_EQ(namesIn(full),
              (std::vector<std::string>{"", "f1", "f2", "f3", "f4", "f5", "f6", "f7"}));
    EXPECT_EQ(rotationsIn(full), (std::vector<float>{0, 1, -1, 2, -2, 3, -3, 4}));
    // Falling z orders draw the first avatar, the player, on top of the others.
    for (int tag = 0; tag < 8; ++tag) {
        EXPECT_EQ(full->getChildByTag(tag)->getLocalZOrder(), -tag);
    }
    Node* later = stackOn(map, 2);
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(namesIn(later), std::vector<std::string>{"later"});
}

// Follows one stack through both turns: three avatars fan out in steps of 360 / 3 = 120 degrees,
// then lean by 0, 1 and -1 again.
TEST_F(AvatarStacksTest, ATapFansThreeAndTheNextTouchFoldsThemAndReachesTheMap) {
    passLevels(3);
    // Must stay empty throughout: neither the tap on the stack nor the drag that folds it may open
    // a level.
    std::vector<int>& opened = recordPlayScenes();
    Player::setFriends(friendsOn({{"Bo", 3}, {"Cy", 3}}));
    MenuScene* map = runMap();
    Node* stack = stackOn(map, 3);
    ASSERT_NE(stack, nullptr);
    ASSERT_EQ(stack->getChildrenCount(), 3u);

    driver().tap(onAvatar(stack));
    driver().advance(0.5);
    EXPECT_EQ(rotationsIn(stack), (std::vector<float>{0, 120, -120}));
    EXPECT_EQ(stack->getLocalZOrder(), MenuScene::kFannedStackZOrder);
    ASSERT_NE(map->getChildByName(MenuScene::kAvatarCatcherName), nullptr);
    // The frame turns, its picture and name plate stay upright.
    for (Node* part : stack->getChildByTag(1)->getChildren()) {
        // Frame and part cancel out: 120 for the avatar and -120 for its part make 0 on screen.
        EXPECT_FLOAT_EQ(part->getRotation(), -120);
    }
    EXPECT_TRUE(opened.empty());

    // The next touch folds the stack and still reaches the map: this one scrolls it.
    const float before = map->getScrollView()->getContentOffset().y;
    // The catcher goes on the touch down, before any frame runs, but the raised z order stays
    // until the avatars have turned back.
    driver().touchDown(Vec2(300, 1000));
    EXPECT_EQ(map->getChildByName(MenuScene::kAvatarCatcherName), nullptr);
    driver().advanceFrames(2);
    EXPECT_EQ(stack->getLocalZOrder(), MenuScene::kFannedStackZOrder);  // still turning
    // Ten moves take the finger 500 points down. The check below asks only for more than 300, so
    // it does not depend on the exact scroll distance.
    for (float y = 950; y >= 500; y -= 50) {
        driver().touchMove(Vec2(300, y));
        driver().advanceFrames(1);
    }
    driver().touchUp(Vec2(300, 500));
    driver().advance(0.5);
    EXPECT_LT(map->getScrollView()->getContentOffset().y, before - 300);
    EXPECT_EQ(rotationsIn(stack), (std::vector<float>{0, 1, -1}));
    EXPECT_EQ(stack->getLocalZOrder(), 0);
    EXPECT_TRUE(opened.empty());
}

// Two avatars fan to 0 and 180. The first one stays at 0 whether folded or fanned, so onAvatar
// hits it both times.
TEST_F(AvatarStacksTest, ATapOnAFannedStackFoldsItAndADragNeverFansIt) {
    passLevels(3);
    Player::setFriends(friendsOn({{"Bo", 3}}));
    MenuScene* map = runMap();
    Node* stack = stackOn(map, 3);
    ASSERT_NE(stack, nullptr);

    driver().tap(onAvatar(stack));
    driver().advance(0.5);
    ASSERT_EQ(rotationsIn(stack), (std::vector<float>{0, 180}));
    // This tap falls on the stack itself. Ending folded and without a catcher shows that the same
    // tap does not fan it out again.
    driver().tap(onAvatar(stack));
    driver().advance(0.5);
    EXPECT_EQ(rotationsIn(stack), (std::vector<float>{0, 1}));
    EXPECT_EQ(map->getChildByName(MenuScene::kAvatarCatcherName), nullptr);

    // The stack moves with the map under the finger; the lift is no tap.
    const float before = map->getScrollView()->getContentOffset().y;
    const Vec2 start = onAvatar(stack);
    // The drag starts on the stack and moves 200 points down in 8 steps; a scroll of more than 150
    // proves that the map took it.
    driver().drag(start, start + Vec2(0, -200), 8);
    driver().advance(0.5);
    EXPECT_LT(map->getScrollView()->getContentOffset().y, before - 150);
    EXPECT_EQ(rotationsIn(stack), (std::vector<float>{0, 1}));
    EXPECT_EQ(map->getChildByName(MenuScene::kAvatarCatcherName), nullptr);
}

// Level 800 is far outside the window while the map shows level 0. A stack out of view must be
// hidden and hold no listener, and both must come back once it is in view.
TEST_F(AvatarStacksTest, StacksAreCulledWithTheMarkers) {
    Player::setFriends(friendsOn({{"Bo", 0}, {"Far", 800}}));
    MenuScene* map = runMap();
    Node* near = stackOn(map, 0);
    Node* far = stackOn(map, 800);
    ASSERT_NE(near, nullptr);
    ASSERT_NE(far, nullptr);
    EXPECT_TRUE(near->isVisible());
    EXPECT_EQ(listenersOf(near), 1u);
    EXPECT_FALSE(far->isVisible());
    EXPECT_EQ(listenersOf(far), 0u);

    // Without animation the map jumps at once, so the checks need no frames in between.
    map->mapScrollTo(800, false);
    EXPECT_FALSE(near->isVisible());
    EXPECT_EQ(listenersOf(near), 0u);
    EXPECT_TRUE(far->isVisible());
    EXPECT_EQ(listenersOf(far), 1u);
    EXPECT_EQ(far->isVisible(), map->getLevelLayer()->getChildByTag(800)->isVisible());
}

TEST_F(AvatarStacksTest, ANewFriendsListRebuildsTheStacksWithoutMovingTheMap) {
    passLevels(400);
    MenuScene* map = runMap();
    ASSERT_NE(stackOn(map, 400), nullptr);
    const Vec2 offset = map->getScrollView()->getContentOffset();
    // Guards the test itself: were the offset 0 here, a rebuild that sent the map back to 0 would
    // go unnoticed.
    ASSERT_LT(offset.y, 0);

    // A stack fanned out when the list changes goes with its catcher.
    Player::setFriends(friendsOn({{"Bo", 400}}));
    Node* fanned = stackOn(map, 400);
    ASSERT_NE(fanned, nullptr);
    driver().tap(onAvatar(fanned));
    ASSERT_NE(map->getChildByName(MenuScene::kAvatarCatcherName), nullptr);

    Player::setFriends(friendsOn({{"Cy", 401}, {"Di", 399}}));
    EXPECT_EQ(map->getScrollView()->getContentOffset(), offset);
    EXPECT_EQ(map->getChildByName(MenuScene::kAvatarCatcherName), nullptr);
    // Bo is gone, so the player is alone on 400, with Cy on 401 and Di on 399.
    ASSERT_EQ(map->getAvatarLayer()->getChildrenCount(), 3u);
    EXPECT_EQ(namesIn(stackOn(map, 400)), std::vector<std::string>{""});
    EXPECT_EQ(namesIn(stackOn(map, 401)), std::vector<std::string>{"Cy"});
    EXPECT_EQ(namesIn(stackOn(map, 399)), std::vector<std::string>{"Di"});
    // New stacks must get their visibility from the build itself, as the map has not scrolled
    // since.
    for (Node* stack : map->getAvatarLayer()->getChildren()) {
        EXPECT_TRUE(stack->isVisible());
    }
    // A touch finds no catcher left that could reach the old stack.
    driver().tap(Vec2(384, 1350));
    driver().advance(0.5);

    // The event itself, with no change, rebuilds the same stacks in place.
    driver().sendCustomEvent(MenuScene::kRankEvent);
    EXPECT_EQ(map->getAvatarLayer()->getChildrenCount(), 3u);
    EXPECT_EQ(map->getScrollView()->getContentOffset(), offset);
}

}  // namespace
}  // namespace vantorelle
