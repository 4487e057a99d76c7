// The level locator over the real map: its eight ranges and marks, where its list opens, and
// touching a range.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MapFixture.h"
#include "engine/core/RefPtr.h"
#include "engine/drawing/Label.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TableView.h"
#include "engine/ui/TableViewCell.h"
#include "game/map/LevelLocateLayer.h"

namespace vantorelle {
namespace {

using engine::Vec2;

// The list's rows on screen: the 950-high panel is centred on the 768 x 1366 screen.
constexpr float kPanelBottom = (1366 - 950) / 2.0f;

class LevelLocateLayerTest : public test::MapFixture {
protected:
    LevelLocateLayer* openOver(MenuScene* map) {
        EXPECT_TRUE(driver().tap(MenuScene::kLocateButtonName));
        return find(map);
    }

    static LevelLocateLayer* find(MenuScene* map) {
        for (engine::Node* child : map->getChildren()) {
            if (auto* locator = dynamic_cast<LevelLocateLayer*>(child)) {
                return locator;
            }
        }
        return nullptr;
    }

    static std::string rowText(LevelLocateLayer* locator, std::size_t row) {
        engine::TableViewCell* cell = locator->cellAt(locator->getTableView(), row);
        auto* label =
            dynamic_cast<engine::Label*>(cell->getChildByName(LevelLocateLayer::kRowLabelName));
        return label ? label->getString() : "";
    }

    static bool rowLine(LevelLocateLayer* locator, std::size_t row) {
        engine::TableViewCell* cell = locator->cellAt(locator->getTableView(), row);
        return cell->getChildByName(LevelLocateLayer::kRowLineName)->isVisible();
    }

    // The centre of a row on screen while the list is at its bottom.
    static Vec2 rowOnScreen(int row) { return {384, kPanelBottom + row * 120 + 60}; }
};

TEST_F(LevelLocateLayerTest, ListsEightRangesAndMarksTheCurrentLevelsRange) {
    struct Case {
        int passed;
        std::size_t markedRow;
    };
    const Case kCases[] = {{0, 0}, {149, 0}, {150, 1}, {1050, 7}, {1138, 7}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.passed);
        passLevels(c.passed);
        LevelLocateLayer* locator = LevelLocateLayer::create();
        ASSERT_NE(locator, nullptr);
        ASSERT_EQ(locator->numberOfCells(locator->getTableView()), 8u);
        for (std::size_t row = 0; row < 8; ++row) {
            const std::string range = "Levels " + std::to_string(row * 150 + 1) + " - " +
                                      std::to_string(row == 7 ? 1138 : (row + 1) * 150);
            EXPECT_EQ(rowText(locator, row),
                      row == c.markedRow ? "\xEF\xB9\xA5" + range + "\xEF\xB9\xA4" : range);
            EXPECT_EQ(rowLine(locator, row), row != 0);
        }
    }
}

TEST_F(LevelLocateLayerTest, OpensWithTheRangeOfTheMapsMiddleLevelInTheMiddle) {
    passLevels(1138);
    MenuScene* map = runMap();
    struct Case {
        int centred;  // level index at the middle of the map's window
        float offset;
    };
    // Eight rows of 120 in an 840-high list: offsets from -120 (the top row in view) to 0.
    const Case kCases[] = {{0, 0}, {449, 0}, {599, 0}, {600, -120}, {1137, -120}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.centred);
        map->mapScrollTo(c.centred, false);
        LevelLocateLayer* locator = openOver(map);
        ASSERT_NE(locator, nullptr);
        EXPECT_FLOAT_EQ(locator->getTableView()->getContentOffset().y, c.offset);
        locator->removeFromParent();
        driver().advanceFrames(1);
    }
}

TEST_F(LevelLocateLayerTest, TouchingARangeScrollsTheMapOnceAndClosesOnTheNextFrame) {
    MenuScene* map = runMap();
    LevelLocateLayer* locator = openOver(map);
    ASSERT_NE(locator, nullptr);
    ASSERT_FLOAT_EQ(locator->getTableView()->getContentOffset().y, 0);

    driver().tap(rowOnScreen(2));
    EXPECT_TRUE(map->getScrollView()->isScrollAnimating());
    driver().tap(rowOnScreen(5));  // too late: the popup hears no second row
    EXPECT_EQ(find(map), locator);
    driver().advanceFrames(1);
    EXPECT_EQ(find(map), nullptr);
    driver().advance(0.5);
    EXPECT_FLOAT_EQ(map->getScrollView()->getContentOffset().y,
                    683 - map->getLevelPositions()[300].y);
}

TEST_F(LevelLocateLayerTest, OutsideTheMapARangeOnlyClosesIt) {
    engine::Scene* scene = engine::Scene::create();
    driver().run(scene);
    engine::RefPtr<LevelLocateLayer> locator(LevelLocateLayer::create());
    scene->addChild(locator.get());
    driver().tap(rowOnScreen(1));
    EXPECT_EQ(locator->getParent(), scene);
    driver().advanceFrames(1);
    EXPECT_EQ(locator->getParent(), nullptr);
}

}  // namespace
}  // namespace vantorelle
