/*
 * Runs a TableView against a headless driver and checks which rows it shows, where they lie and
 * how cells circulate. One Rows object serves each table as data source and delegate: it hands out
 * cells, counts new and reused ones, and records the index of each touched cell. Tests build a
 * table through makeTable, move it by content offset or simulated touches, then compare shown
 * indices, cell origins or world bounds with values worked out from the row heights. Since tables
 * hold the address of the fixture's rows, a test can change the data in place and call reloadData.
 */
#include "engine/ui/TableView.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/nodes/Scene.h"
#include "engine/ui/TableViewDataSource.h"
#include "engine/ui/TableViewDelegate.h"
#include "tests/support/HeadlessDriver.h"

namespace {

using namespace engine;
using FillOrder = TableView::FillOrder;

// A cell that remembers which row it was filled for.
class RowCell : public TableViewCell {
public:
    static RowCell* create() {
        auto* c = new RowCell();
        c->init();
        c->autorelease();
        return c;
    }
    std::size_t filledFor = kNoIndex;
    int resets = 0;
    // Resets are counted on top of the base behaviour, which must still run for the cell to lose
    // its index.
    void reset() override {
        TableViewCell::reset();
        ++resets;
    }
};

// Rows 100 high, except that the heights of some rows can be changed.
struct Rows : TableViewDataSource, TableViewDelegate {
    std::size_t count = 20;
    // Rows past the end of this list are 100 high, so an empty list makes all rows equal.
    std::vector<float> heights;
    int created = 0;
    int reused = 0;
    std::vector<std::size_t> touched;

    std::size_t numberOfCells(TableView*) override { return count; }
    Size cellSize(TableView*, std::size_t i) override {
        return {300, i < heights.size() ? heights[i] : 100.0f};
    }
    // The cast holds because this source creates nothing but RowCell. Both branches reach the
    // filledFor line, so a reused cell never keeps its former row's number.
    TableViewCell* cellAt(TableView* table, std::size_t i) override {
        auto* cell = static_cast<RowCell*>(table->dequeueCell());
        if (cell) {
            ++reused;
        } else {
            cell = RowCell::create();
            ++created;
        }
        cell->filledFor = i;
        return cell;
    }
    void onCellTouched(TableView*, TableViewCell* cell) override {
        touched.push_back(cell->getIndex());
    }
};

// A 300 x 250 table at (50, 100) in the world.
class TableViewTest : public ::testing::Test {
protected:
    test::HeadlessDriver driver;
    Scene* scene = nullptr;
    Rows rows;

    void SetUp() override {
        scene = Scene::create();
        driver.run(scene);
    }
    // Every table takes the same place in the scene, so a test that builds several must remove
    // each one before the next, or taps could meet more than one table.
    TableView* makeTable(FillOrder order) {
        TableView* table = TableView::create(&rows, Size(300, 250));
        table->setFillOrder(order);
        table->setDelegate(&rows);
        table->setPosition(Vec2(50, 100));
        scene->addChild(table);
        return table;
    }
    // Indices keep the order of getShownCells; the tests compare them with ascending lists, so
    // that order is checked too.
    static std::vector<std::size_t> shown(const TableView* table) {
        std::vector<std::size_t> indices;
        for (const TableViewCell* cell : table->getShownCells()) {
            indices.push_back(cell->getIndex());
        }
        return indices;
    }
    // The world y of a shown cell's bottom edge.
    static float worldBottom(const TableView* table, std::size_t index) {
        // Only for rows in view: cellAtIndex gives null for the others.
        return test::HeadlessDriver::worldBounds(table->cellAtIndex(index)).getMinY();
    }
};

TEST_F(TableViewTest, FillOrderDecidesWhereTheFirstRowIs) {
    struct Case {
        FillOrder order;
        Vec2 startOffset;
        // World bottoms of rows 0 and 1 in the view from 100 to 350.
        float row0, row1;
    };
    // 20 rows: a container of 2000. Top-down starts with the top at the view's top.
    const Case cases[] = {
        {FillOrder::TopDown, Vec2(0, 250 - 2000), 250, 150},
        {FillOrder::BottomUp, Vec2(0, 0), 100, 200},
    };
    // World bottom is 100 + offset + origin. Top-down, row 0 has its origin at 1900, so 100 - 1750
    // + 1900 = 250; bottom-up, its origin is 0, which gives 100.
    for (const Case& c : cases) {
        TableView* table = makeTable(c.order);
        EXPECT_EQ(table->getContentOffset(), c.startOffset);
        EXPECT_EQ(table->getContainerSize(), Size(300, 2000));
        EXPECT_EQ(shown(table), (std::vector<std::size_t>{0, 1, 2}));
        EXPECT_FLOAT_EQ(worldBottom(table, 0), c.row0);
        EXPECT_FLOAT_EQ(worldBottom(table, 1), c.row1);
        EXPECT_EQ(table->cellAtIndex(0)->getContentSize(), Size(300, 100));
        table->removeFromParent();
    }
}

TEST_F(TableViewTest, CellsAreReusedWhileScrollingThroughTheWholeList) {
    for (FillOrder order : {FillOrder::TopDown, FillOrder::BottomUp}) {
        // Fresh counters for each order, assigned into the same object so that its address stays
        // valid.
        rows = Rows();
        TableView* table = makeTable(order);
        const float start = table->getContentOffset().y;
        // Top-down starts at -1750 and climbs to 0; bottom-up starts at 0 and sinks to -1750.
        const float direction = order == FillOrder::TopDown ? 1.0f : -1.0f;
        std::set<std::size_t> seen;
        // 35 steps of 50 points run through all 1750 points of scrolling.
        for (int step = 0; step <= 35; ++step) {
            table->setContentOffset(Vec2(0, start + direction * 50.0f * step));
            for (TableViewCell* cell : table->getShownCells()) {
                const auto* row = static_cast<RowCell*>(cell);
                EXPECT_EQ(row->filledFor, cell->getIndex()) << "a reused cell is refilled";
                EXPECT_EQ(cell->getPosition(), table->cellOrigin(cell->getIndex()));
                seen.insert(cell->getIndex());
            }
            // Four is the most rows of 100 that a height of 250 can overlap, for example 60 to
            // 310.
            EXPECT_LE(table->getShownCells().size(), 4u);
        }
        EXPECT_EQ(seen.size(), 20u) << "every row came into view";
        EXPECT_LE(rows.created, 4) << "no more cells than fit in the view at once";
        // Each of the 20 rows needs at least one cellAt call, and at most 4 of those create a
        // cell.
        EXPECT_GE(rows.reused, 16);
        // The view's last window: the last rows.
        const std::vector<std::size_t> last = shown(table);
        ASSERT_FALSE(last.empty());
        EXPECT_EQ(last.back(), 19u);
        table->removeFromParent();
    }
}

TEST_F(TableViewTest, AFreedCellIsResetLeavesTheContainerAndIsHandedOutAgain) {
    rows.count = 3;
    TableView* table = makeTable(FillOrder::BottomUp);
    auto* first = static_cast<RowCell*>(table->cellAtIndex(0));
    ASSERT_NE(first, nullptr);
    // Compared as a difference, since the cell may have been reset before it was first shown.
    const int resets = first->resets;
    // Beyond the usual range of -50 to 0, on purpose: at -50 the view covers 50 to 300 and still
    // shows half of row 0. At -150 it starts at 150, above row 0.
    table->setContentOffset(Vec2(0, -150));  // rows 1 and 2 only
    EXPECT_EQ(table->cellAtIndex(0), nullptr);
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(first->getIndex(), TableViewCell::kNoIndex);
    EXPECT_EQ(first->resets, resets + 1);
    EXPECT_EQ(table->dequeueCell(), first);
    // Dequeuing takes the cell out of the free list, and row 0 was the only one freed.
    EXPECT_EQ(table->dequeueCell(), nullptr);
}

TEST_F(TableViewTest, RowsOfDifferentHeightsArePlacedOneAfterAnother) {
    rows.count = 4;
    rows.heights = {40, 200, 10, 60};
    TableView* table = makeTable(FillOrder::BottomUp);
    // 40 + 200 + 10 + 60 = 310, and row 2 starts at 40 + 200 = 240. Row 3 starts at 250, exactly
    // on the view's edge, and does not count as shown.
    EXPECT_EQ(table->getContainerSize(), Size(300, 310));
    EXPECT_EQ(table->cellOrigin(2), Vec2(0, 240));
    EXPECT_EQ(shown(table), (std::vector<std::size_t>{0, 1, 2}));
    table->setFillOrder(FillOrder::TopDown);
    // The new order alone moves the cells, without reloadData: row 0 now hangs from the top, 310 -
    // 40 = 270.
    EXPECT_EQ(table->cellOrigin(0), Vec2(0, 270));
    EXPECT_EQ(table->cellOrigin(3), Vec2(0, 0));
}

TEST_F(TableViewTest, AHorizontalTableRunsLeftToRight) {
    rows.count = 5;
    rows.heights.clear();
    TableView* table = makeTable(FillOrder::TopDown);
    table->setDirection(ScrollView::Direction::Horizontal);
    table->reloadData();
    // The cell size's width (300) is the extent along a horizontal table.
    EXPECT_EQ(table->getContainerSize(), Size(1500, 250));
    EXPECT_EQ(table->getContentOffset(), Vec2(0, 0));
    // The second cell begins at 300, where the view ends.
    EXPECT_EQ(shown(table), (std::vector<std::size_t>{0}));
    // Dragging 200 to the left brings container x 200 to 500 into view. The tap below is then at
    // 200 - 50 + 200 = 350.
    driver.drag(Vec2(300, 200), Vec2(100, 200), 4);
    EXPECT_EQ(shown(table), (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(table->cellOrigin(1), Vec2(300, 0));
    driver.tap(Vec2(200, 200));  // container x 350: the second cell
    EXPECT_EQ(rows.touched, (std::vector<std::size_t>{1}));
}

TEST_F(TableViewTest, ATapTellsTheDelegateWhichCellWasTouched) {
    struct Case {
        FillOrder order;
        float worldY;
        std::size_t expected;
    };
    // The view spans y 100 to 350: top-down row 1 covers 150..250, bottom-up 200..300.
    const Case cases[] = {
        {FillOrder::TopDown, 320, 0},
        {FillOrder::TopDown, 200, 1},
        {FillOrder::BottomUp, 120, 0},
        {FillOrder::BottomUp, 210, 1},
    };
    for (const Case& c : cases) {
        // The cases share one record of touches.
        rows.touched.clear();
        TableView* table = makeTable(c.order);
        driver.tap(Vec2(200, c.worldY));
        EXPECT_EQ(rows.touched, (std::vector<std::size_t>{c.expected}));
        table->removeFromParent();
    }
}

TEST_F(TableViewTest, DragsPinchesAndAClearedDelegateTouchNoCell) {
    TableView* table = makeTable(FillOrder::TopDown);
    driver.drag(Vec2(200, 200), Vec2(200, 260), 3);
    EXPECT_TRUE(rows.touched.empty()) << "a drag is not a tap";
    driver.pinch(Vec2(200, 200), 60, 80, 2);
    EXPECT_TRUE(rows.touched.empty()) << "nor a pinch";
    // Small jitter is still a tap.
    driver.touchDown(Vec2(200, 300));
    driver.touchMove(Vec2(203, 302));
    driver.touchUp(Vec2(203, 302));
    // Only the number of touches is checked, because the drag above has already moved the content
    // under the finger.
    EXPECT_EQ(rows.touched.size(), 1u);
    table->setDelegate(nullptr);
    driver.tap(Vec2(200, 300));
    EXPECT_EQ(rows.touched.size(), 1u);
}

TEST_F(TableViewTest, ReloadDataAsksAfreshAndStartsAtTheBeginning) {
    TableView* table = makeTable(FillOrder::TopDown);
    // Scrolls away from the start first, so that the reload has a position to give up.
    table->setContentOffset(Vec2(0, -800));
    rows.count = 2;
    table->reloadData();
    EXPECT_EQ(table->getNumberOfCells(), 2u);
    EXPECT_EQ(table->getContainerSize(), Size(300, 200));
    // Fewer rows than the view holds: the list still starts at the view's top.
    EXPECT_EQ(table->getContentOffset(), Vec2(0, 50));
    EXPECT_EQ(shown(table), (std::vector<std::size_t>{0, 1}));
    // 250 - 200 = 50 lifts the short list: 100 + 50 + 100 puts row 0 at 250, as in a long list.
    EXPECT_FLOAT_EQ(worldBottom(table, 0), 250);
    EXPECT_EQ(table->cellAtIndex(5), nullptr);

    rows.count = 0;
    table->reloadData();
    EXPECT_TRUE(table->getShownCells().empty());
    // With no cells left, a tap inside the view has nothing to report.
    driver.tap(Vec2(200, 300));
    EXPECT_TRUE(rows.touched.empty());
}

}  // namespace
