#pragma once

// TableView: a scroll view that lays out a list of cells from a data source and keeps only
// the cells in view, reusing those that leave it.
//   - layout: one row per cell for a vertical table, top-down or bottom-up; one column per
//     cell, left to right, for a horizontal one (direction Horizontal)
//   - data: reloadData asks the data source afresh
//   - reuse: cells that leave the view wait in a pool that dequeueCell hands out
//   - taps: the delegate hears a cell touched

#include <cstddef>
#include <map>
#include <vector>

#include "engine/core/RefPtr.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TableViewCell.h"

namespace engine {

class TableViewDataSource;
class TableViewDelegate;

class TableView : public ScrollView {
public:
    // Where a vertical table puts cell 0: at the top, or at the bottom (cells going upwards).
    enum class FillOrder { TopDown, BottomUp };

    // Vertical and top-down; loads the data at once when there is a data source.
    static TableView* create(TableViewDataSource* dataSource, const Size& viewSize,
                             Node* container = nullptr);
    TableView();
    ~TableView() override;
    using ScrollView::init;
    virtual bool init(TableViewDataSource* dataSource, const Size& viewSize, Node* container);

    // Not owned. Changing the data source does not reload.
    void setDataSource(TableViewDataSource* dataSource) { dataSource_ = dataSource; }
    TableViewDataSource* getDataSource() const { return dataSource_; }
    // Not owned; also the scroll view's delegate. Null stops the taps (and the scroll news).
    void setDelegate(TableViewDelegate* delegate);
    TableViewDelegate* getDelegate() const { return tableDelegate_; }

    // Reloads when it changes.
    void setFillOrder(FillOrder order);
    FillOrder getFillOrder() const { return fillOrder_; }

    // Gives back every cell, asks the data source for the count and sizes, sizes the
    // container to hold all cells and shows the start of the list: the top of a top-down
    // table, the bottom of a bottom-up one, the left end of a horizontal one. Call it after
    // the data, the view size or the direction changed.
    void reloadData();

    // A cell waiting for reuse, or null. The caller refills it and returns it from cellAt.
    TableViewCell* dequeueCell();
    // The cell shown for the index, null when the index is out of view or out of range.
    TableViewCell* cellAtIndex(std::size_t index) const;
    std::size_t getNumberOfCells() const { return count_; }
    // The cells shown now, by index.
    std::vector<TableViewCell*> getShownCells() const;
    // Where cell `index` has its bottom-left corner in the container (index < count).
    Vec2 cellOrigin(std::size_t index) const;

protected:
    void offsetChanged() override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;

private:
    bool isHorizontal() const { return getDirection() == Direction::Horizontal; }
    // The cell that covers this container coordinate along the table's axis (measured from
    // the first cell's edge), or count_ when none.
    std::size_t indexAtDistance(float distance) const;
    // The distance from the first cell's edge for a container point.
    float distanceOf(const Vec2& containerPoint) const;
    void updateCells();
    void layoutPass();
    void recycle(std::size_t index);

    TableViewDataSource* dataSource_ = nullptr;
    TableViewDelegate* tableDelegate_ = nullptr;
    FillOrder fillOrder_ = FillOrder::TopDown;
    std::size_t count_ = 0;
    // starts_[i]: distance of cell i's leading edge from the first cell's; starts_[count_]
    // is the total extent.
    std::vector<float> starts_{0.0f};
    std::map<std::size_t, RefPtr<TableViewCell>> shown_;
    std::vector<RefPtr<TableViewCell>> free_;
    bool updating_ = false;
    bool updateAgain_ = false;
    // The touch that began as the only finger down, for taps.
    bool tapCandidate_ = false;
};

}  // namespace engine
