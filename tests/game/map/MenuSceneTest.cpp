// The level map on the real page and art: markers by progress, where it opens, culling and
// listeners, taps and drags on markers, the buttons and keys.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MapFixture.h"
#include "PageText.h"
#include "engine/drawing/Label.h"
#include "engine/events/EventDispatcher.h"
#include "engine/nodes/Layer.h"
#include "engine/ui/ScrollView.h"
#include "game/app/LoadingLayer.h"
#include "game/common/AudioEngine.h"
#include "game/common/CommonUtils.h"
#include "game/map/LevelLocateLayer.h"
#include "game/map/MapPlan.h"

namespace vantorelle {
namespace {

using engine::Node;
using engine::Vec2;

// Runs the level map headless and checks what it shows and how it answers input. A test prepares
// first (passed levels, a page, hooks), builds the map with runMap, then drives it with taps,
// drags, keys and time steps. Levels are counted from zero here: the marker of level n has tag n
// and shows the number n + 1. After a change of offset, expectCulled compares the markers and
// decorations with the window, so one call covers visibility and touch listeners together. Opening
// a level goes through a hook that records the level and returns an empty scene.
class MenuSceneTest : public test::MapFixture {
protected:
    std::size_t listenersOf(const Node* node) {
        return driver().director().getEventDispatcher().getListenersForTarget(node).size();
    }

    // The content offset is zero at the map's bottom and negative further up, so its negation is
    // the window's lower edge in map coordinates. The node's full height is allowed on both sides,
    // whatever its anchor. At an offset of -500 the window spans 500 to 1866, and a node 80 high
    // counts as near it from just above 420 to just below 1946.
    static bool inView(const Node* node, float offset) {
        const float bottom = -offset;
        const float y = node->getPosition().y;
        const float h = node->getContentSize().height;
        return y + h > bottom && y - h < bottom + 1366;
    }

    // Shown exactly when near the window; listeners exactly on shown markers that can be played.
    void expectCulled(MenuScene* map) {
        const float offset = map->getScrollView()->getContentOffset().y;
        // The passed count is also the index of the current level: with 3 passed, tags 0 to 2 are
        // passed and tag 3 is the next to play, hence the <= below.
        const int passed = static_cast<int>(LevelInfo::getInstance()->getPassedNum());
        int shown = 0;
        for (const Node* child : map->getDecorationLayer()->getChildren()) {
            // A failed ASSERT leaves only this helper, at the first wrong node; the calling test
            // carries on.
            ASSERT_EQ(child->isVisible(), inView(child, offset)) << child->getPosition().y;
        }
        for (const Node* marker : map->getLevelLayer()->getChildren()) {
            ASSERT_EQ(marker->isVisible(), inView(marker, offset)) << marker->getTag();
            // The tag alone is not enough. Placeholders carry the level count as their tag, so
            // with 1138 levels passed a placeholder's 1138 <= 1138 would hold; the frame check
            // keeps them out.
            const bool tappable = marker->isVisible() && marker->getTag() <= passed &&
                                  !showsFrame(marker, "map-level-4.png");
            // Exactly one listener is required, so a marker that is shown again and registers a
            // second time fails here.
            ASSERT_EQ(listenersOf(marker), tappable ? 1u : 0u) << marker->getTag();
            shown += marker->isVisible();
        }
        // Without this, a map that hid its markers at an offset where none belong would pass the
        // loops above without checking a shown one.
        EXPECT_GT(shown, 0);
    }

    Node* marker(MenuScene* map, int level) { return map->getLevelLayer()->getChildByTag(level); }

    // The recorded level of every play scene asked for.
    std::vector<int>& recordPlayScenes() {
        // Must be set before the tap that opens a level. The hook writes to a member of the
        // fixture, and the reference returned lets a test see levels recorded later.
        mapHooks().createPlayScene = [this](int level) -> engine::Scene* {
            playScenes_.push_back(level);
            return engine::Scene::create();
        };
        return playScenes_;
    }

    std::vector<int> playScenes_;
};

TEST_F(MenuSceneTest, WithNoLevelPassedLevelOneIsCurrentAndTheMapRestsOnItsBottom) {
    MenuScene* map = runMap();
    ASSERT_EQ(map->getLevelPositions().size(), 1138u);
    // The focus level is an index, so 0 is the marker that reads 1.
    EXPECT_EQ(map->getFocusLevel(), 0);
    EXPECT_EQ(map->getScrollView()->getContentOffset(), Vec2(0, 0));

    Node* first = marker(map, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(showsFrame(first, "map-level-3.png"));
    auto* number = dynamic_cast<engine::Label*>(first->getChildByName(MenuScene::kNumberLabelName));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->getString(), "1");
    // Text colour goes with the state: black on the current marker, white on the locked ones
    // checked below.
    EXPECT_EQ(number->getTextColor().rgb(), engine::Color3B::black());
    // The time label belongs to passed levels; the current one has no result to show yet.
    EXPECT_EQ(first->getChildByName(MenuScene::kTimeLabelName), nullptr);
    // The two next levels, one far up and the last one. Most of these are outside the window, so
    // markers must be built with their labels even while they are hidden.
    for (int level : {1, 2, 700, 1137}) {
        SCOPED_TRACE(level);
        EXPECT_TRUE(showsFrame(marker(map, level), "map-level-1.png"));
        auto* locked = dynamic_cast<engine::Label*>(
            marker(map, level)->getChildByName(MenuScene::kNumberLabelName));
        ASSERT_NE(locked, nullptr);
        EXPECT_EQ(locked->getString(), std::to_string(level + 1));
        EXPECT_EQ(locked->getTextColor().rgb(), engine::Color3B::white());
    }
    EXPECT_NE(driver().find(MenuScene::kFastPassButtonName), nullptr);
    EXPECT_NE(driver().find(MenuScene::kInviteButtonName), nullptr);
    EXPECT_TRUE(AudioEngine::isBackgroundMusicPlaying());
    expectCulled(map);
}

TEST_F(MenuSceneTest, WithAllPassedEveryLevelShowsItsTimeAndTheLastIsCentred) {
    passLevels(1138);
    MenuScene* map = runMap();
    // With 1138 passed there is no level at index 1138, so the focus stays on the last index,
    // 1137.
    EXPECT_EQ(map->getFocusLevel(), 1137);
    const std::vector<Vec2>& positions = map->getLevelPositions();
    // 683 is half the 1366 view. An offset of 683 - y puts height y at mid-screen: for y = 5000
    // the offset is -4317 and the window runs from 4317 to 5683.
    EXPECT_FLOAT_EQ(map->getScrollView()->getContentOffset().y, 683 - positions.back().y);
    for (int level = 0; level < 1138; ++level) {
        Node* m = marker(map, level);
        ASSERT_TRUE(showsFrame(m, "map-level-2.png")) << level;
        auto* time = dynamic_cast<engine::Label*>(m->getChildByName(MenuScene::kTimeLabelName));
        ASSERT_NE(time, nullptr) << level;
        // The expected time differs by level, from 61 for the first to 1198 for the last, so times
        // attached to the wrong markers would show up.
        ASSERT_EQ(time->getString(), CommonUtils::formatTime(61 + level, false)) << level;
    }
    // The fast pass button, present while levels remain, is gone once none is left to pass.
    EXPECT_EQ(driver().find(MenuScene::kFastPassButtonName), nullptr);
    // The placeholders above the last level are in view and never open anything.
    int placeholders = 0;
    for (Node* child : map->getLevelLayer()->getChildren()) {
        if (showsFrame(child, "map-level-4.png") && child->isVisible()) {
            ++placeholders;
            EXPECT_EQ(listenersOf(child), 0u);
        }
    }
    // Proves that the loop met visible placeholders and did not pass for lack of any.
    EXPECT_GT(placeholders, 0);
    expectCulled(map);
}

TEST_F(MenuSceneTest, CullingFollowsTheOffsetAndNeverShowsBelowTheBottom) {
    passLevels(300);
    MenuScene* map = runMap();
    expectCulled(map);
    // The jumps go to the bottom, up, far past the passed levels and back down, so markers have to
    // be both shown and hidden again.
    for (int level : {0, 299, 1000, 600}) {
        SCOPED_TRACE(level);
        // No time passes between the jump and the check: an unanimated scroll has to cull within
        // the call.
        map->mapScrollTo(level, false);
        expectCulled(map);
    }
    map->mapScrollTo(500, true);
    // Half a second must be enough for the animated scroll to finish, since the exact final offset
    // is checked next.
    driver().advance(0.5);
    EXPECT_FLOAT_EQ(map->getScrollView()->getContentOffset().y,
                    683 - map->getLevelPositions()[500].y);
    expectCulled(map);

    // Pulled down past its bottom, the map snaps back at once.
    map->getScrollView()->setContentOffset(Vec2(0, 40), false);
    // An offset of 40 would lift the map's bottom 40 points above the view's; it must be back at 0
    // without any frame being run.
    EXPECT_EQ(map->getScrollView()->getContentOffset(), Vec2(0, 0));
    expectCulled(map);
}

TEST_F(MenuSceneTest, ADragIsCulledWhenTheFingerLiftsWhateverItsLength) {
    passLevels(10);
    MenuScene* map = runMap();
    // During a drag every second notification culls; the lift catches up the skipped one.
    for (int steps : {9, 10, 31}) {
        SCOPED_TRACE(steps);
        const float before = map->getScrollView()->getContentOffset().y;
        driver().drag(Vec2(300, 1000), Vec2(300, 300), steps);
        // The finger goes down 700 points and takes the map with it, which makes the offset more
        // negative. Each drag starts where the one before it ended.
        EXPECT_LT(map->getScrollView()->getContentOffset().y, before);
        expectCulled(map);
    }
}

TEST_F(MenuSceneTest, TappingAPlayableLevelOpensItThroughTheLoadingScreens) {
    passLevels(3);
    // The hook goes in before the map is built and tapped, so no real play scene is created.
    std::vector<int>& opened = recordPlayScenes();
    MenuScene* map = runMap();
    for (int level : {1, 3}) {
        SCOPED_TRACE(level);
        // Both markers have to be on screen, as taps are sent to screen positions and one outside
        // the view would hit nothing.
        ASSERT_TRUE(driver().isShown(marker(map, level)));
    }
    // A locked level opens nothing.
    driver().tap(driver().worldCenter(marker(map, 4)));
    // The same wait that lets a real opening finish further down, so a late reaction to the locked
    // marker would be noticed.
    driver().advance(0.5);
    EXPECT_EQ(driver().scene(), map);
    EXPECT_TRUE(opened.empty());

    driver().tap(driver().worldCenter(marker(map, 3)));
    // The loading layer is on the map right after the tap, while the play scene is only checked
    // for once time has passed.
    ASSERT_NE(map->getChildByName(MenuScene::kLoadingName), nullptr);
    EXPECT_NE(dynamic_cast<LoadingLayer*>(map->getChildByName(MenuScene::kLoadingName)), nullptr);
    driver().advance(0.5);
    // Compares the whole list: one request, for index 3, and nothing left over from the locked
    // marker.
    EXPECT_EQ(opened, std::vector<int>{3});
    EXPECT_NE(driver().scene(), map);
}

TEST_F(MenuSceneTest, ADragThatStartsOnAMarkerScrollsAndOpensNothing) {
    passLevels(3);
    std::vector<int>& opened = recordPlayScenes();
    MenuScene* map = runMap();
    const Vec2 start = driver().worldCenter(marker(map, 1));
    // An upward drag at the bottom has nowhere to go. Because the map ends where it began, the
    // start point is still on the marker for the second drag.
    driver().drag(start, start + Vec2(0, 60), 6);
    EXPECT_FLOAT_EQ(map->getScrollView()->getContentOffset().y, 0);  // held at the bottom
    driver().drag(start, start + Vec2(0, -200), 6);
    // The bound leaves 50 of the 200 points as slack, so the test does not depend on how much of
    // the movement is used up before scrolling begins.
    EXPECT_LT(map->getScrollView()->getContentOffset().y, -150);
    // Gives a wrongly accepted tap the time it would need to open the loading layer and ask for a
    // scene.
    driver().advance(0.5);
    EXPECT_EQ(map->getChildByName(MenuScene::kLoadingName), nullptr);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(driver().scene(), map);
}

TEST_F(MenuSceneTest, KeysLeaveTheAppOrOpenTheSettings) {
    int settings = 0;
    // The replacement layer is a bare named node. The counter is a local captured by reference, so
    // the hook may only run while this test does.
    mapHooks().createSettingLayer = [&settings]() -> Node* {
        ++settings;
        Node* layer = Node::create();
        layer->setName("settings");
        return layer;
    };
    MenuScene* map = runMap();
    driver().pressKey(engine::KeyCode::Back);
    EXPECT_EQ(exits_, 1);
    driver().pressKey(engine::KeyCode::Menu);
    EXPECT_EQ(settings, 1);
    EXPECT_NE(map->getChildByName("settings"), nullptr);
    ASSERT_TRUE(driver().tap(MenuScene::kSettingButtonName));
    // Key and button lead to the same hook, so the count goes from 1 to 2.
    EXPECT_EQ(settings, 2);

    // Behind a popup the map hears no key.
    ASSERT_TRUE(driver().tap(MenuScene::kLocateButtonName));
    driver().pressKey(engine::KeyCode::Menu);
    // Both counts are unchanged: the popup opened by the locate button keeps the Menu key from the
    // map.
    EXPECT_EQ(settings, 2);
    EXPECT_EQ(exits_, 1);
}

TEST_F(MenuSceneTest, TheBarAndSideButtonsKeepTheirPlacesOnATallScreen) {
    struct Case {
        const char* name;
        engine::test::DriverOptions options;
        float barHeight;
    };
    engine::test::DriverOptions tall;
    tall.frameSize = {1080, 2340};
    tall.designSize = {768, 1663};
    // The regular bar is 114 high; the tall one is 114 + 90 - 22 = 182, so on the 1663-point
    // screen its lower edge lies at 1481.
    const Case kCases[] = {{"Regular", {}, 114}, {"Tall", tall, 114 + 90 - 22}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The old driver must be gone before the new one is built. Assigning directly would
        // construct the second while the first was still alive.
        driver_.reset();
        driver_ = std::make_unique<engine::test::HeadlessDriver>(c.options);
        MenuScene* map = runMap();
        const engine::Size size = map->getContentSize();
        Node* bar = driver().find(MenuScene::kTopBarName);
        ASSERT_NE(bar, nullptr);
        EXPECT_FLOAT_EQ(bar->getContentSize().height, c.barHeight);
        EXPECT_FLOAT_EQ(bar->getPosition().y, size.height - c.barHeight);
        Node* locate = driver().find(MenuScene::kLocateButtonName);
        // 57 is half the regular bar height and holds on both screens, so the extra height of a
        // tall bar lies above the buttons.
        EXPECT_EQ(locate->getPosition(), Vec2(48, 57));
        EXPECT_EQ(locate->getContentSize(), engine::Size(84, 84));
        Node* setting = driver().find(MenuScene::kSettingButtonName);
        EXPECT_EQ(setting->getPosition(), Vec2(size.width - 48, 57));
        // The side buttons keep their place relative to a 1366-point area centred on the screen.
        // On the tall screen the base is (1663 - 1366) / 2 = 148.5, which puts the fast pass
        // button at 804.5 instead of 656.
        const float base = (size.height - 1366) / 2;
        EXPECT_EQ(driver().find(MenuScene::kFastPassButtonName)->getPosition(),
                  Vec2(size.width, base + 656));
        EXPECT_EQ(driver().find(MenuScene::kInviteButtonName)->getPosition(),
                  Vec2(size.width, base + 530));
        // Anchored at the right edge and placed at x = width, the button sits flush with the side
        // of the screen.
        EXPECT_EQ(driver().find(MenuScene::kInviteButtonName)->getAnchorPoint(), Vec2(1, 0.5f));
    }
}

TEST_F(MenuSceneTest, TheInviteButtonSharesTheGameByName) {
    runMap();
    ASSERT_TRUE(driver().tap(MenuScene::kInviteButtonName));
    // Stops here if nothing was shared, as the next line reads the first entry.
    ASSERT_EQ(shared_.size(), 1u);
    EXPECT_NE(shared_[0].find("Come and play Vantorelle with me"), std::string::npos) << shared_[0];
}

TEST_F(MenuSceneTest, ASmallPageStillEndsAboveItsLastLevel) {
    test::PageContent content;
    content.levels = std::vector<test::PageObject>{{100, 40}, {300, 240}, {500, 440}};
    content.points = std::vector<test::PageObject>{{200, 150}};
    content.elements = std::vector<test::PageObject>{{50, 300, 3}};
    // The page has to be replaced before runMap, which lays the map out from it.
    usePage(test::pageText(content));
    MenuScene* map = runMap();
    // Three markers a page means 379 full pages for 1137 levels and one more marker on the 380th.
    ASSERT_EQ(map->getLevelPositions().size(), 1138u);
    EXPECT_FLOAT_EQ(map->getMapHeight(), map->getLevelPositions().back().y + kMapTopMargin);
    // The scrolled container must be as high as the planned map, or the offsets that centre the
    // top levels would lie outside its range.
    EXPECT_EQ(map->getMapContainer()->getContentSize().height, map->getMapHeight());
}

TEST_F(MenuSceneTest, APageWithoutItsGroupsGivesAnEmptyMapThatStillWorks) {
    usePage("<map width=\"24\" height=\"20\" tilewidth=\"32\" tileheight=\"32\"/>");
    MenuScene* map = runMap();
    EXPECT_TRUE(map->getLevelPositions().empty());
    EXPECT_EQ(map->getMapHeight(), 0);
    EXPECT_EQ(map->getLevelLayer()->getChildrenCount(), 0u);
    EXPECT_EQ(map->getScrollView()->getContentOffset(), Vec2(0, 0));
    // With no positions there is nothing to look up for level 5; the call must return without
    // indexing the empty list.
    map->mapScrollTo(5, true);
    ASSERT_TRUE(driver().tap(MenuScene::kLocateButtonName));
    // Runs frames with the popup open, so that updating and drawing an empty map is exercised too.
    driver().advanceFrames(2);
}

}  // namespace
}  // namespace vantorelle
