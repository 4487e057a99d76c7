/*
 * Turns the data source's cell sizes into running edge distances in starts_ and keeps in shown_
 * the cells that overlap the view. reloadData rebuilds the distances and then sets the offset. An
 * offset change arrives through offsetChanged and updateCells at layoutPass, which moves cells
 * leaving the window to free_ and asks the data source for the missing ones. Taps use the same
 * geometry backwards, from a touch point through distanceOf and indexAtDistance to a shown cell.
 */
#include "engine/ui/TableView.h"

#include <algorithm>

#include "engine/core/Create.h"
#include "engine/core/Log.h"
#include "engine/events/Touch.h"
#include "engine/ui/TableViewDataSource.h"
#include "engine/ui/TableViewDelegate.h"

namespace engine {

TableView* TableView::create(TableViewDataSource* dataSource, const Size& viewSize,
                             Node* container) {
    return createAutoreleased<TableView>(dataSource, viewSize, container);
}

TableView::TableView() = default;
TableView::~TableView() = default;

bool TableView::init(TableViewDataSource* dataSource, const Size& viewSize, Node* container) {
    if (!ScrollView::init(viewSize, container)) {
        return false;
    }
    // Must precede reloadData, which takes the axis and the container's shape from the direction.
    setDirection(Direction::Vertical);
    dataSource_ = dataSource;
    reloadData();
    return true;
}

// One object, two pointers: tableDelegate_ serves the taps, the base class's pointer the scrolls
// and zooms.
void TableView::setDelegate(TableViewDelegate* delegate) {
    tableDelegate_ = delegate;
    ScrollView::setDelegate(delegate);
}

void TableView::setFillOrder(FillOrder order) {
    if (order == fillOrder_) {
        return;
    }
    fillOrder_ = order;
    reloadData();
}

// --- layout ---------------------------------------------------------------------------------

void TableView::reloadData() {
    // recycle erases the entry, so the loop takes the first one afresh instead of holding an
    // iterator. With shown_ empty, the next layout pass asks for every visible cell again.
    while (!shown_.empty()) {
        recycle(shown_.begin()->first);
    }
    count_ = dataSource_ ? dataSource_->numberOfCells(this) : 0;
    // A running sum with count_ + 1 entries: heights 40, 60 and 50 give 0, 40, 100, 150.
    starts_.assign(1, 0.0f);
    starts_.reserve(count_ + 1);
    const bool horizontal = isHorizontal();
    for (std::size_t i = 0; i < count_; ++i) {
        const Size size = dataSource_->cellSize(this, i);
        // A negative extent counts as 0, which keeps starts_ sorted for the binary searches.
        starts_.push_back(starts_.back() + std::max(0.0f, horizontal ? size.width : size.height));
    }
    const Size& view = getViewSize();
    const float total = starts_.back();
    setContainerSize(horizontal ? Size(total, view.height) : Size(view.width, total));
    const float z = getZoomScale();
    // At zoom 1 in a view 200 high, a total of 500 gives the offset -300, and a total of 150 gives
    // 50, so a short list still hangs from the top.
    if (!horizontal && fillOrder_ == FillOrder::TopDown) {
        // The container's top edge at the view's top edge.
        setContentOffset(Vec2(0, view.height - total * z));
    } else {
        setContentOffset(Vec2(0, 0));
    }
}

Vec2 TableView::cellOrigin(std::size_t index) const {
    if (isHorizontal()) {
        return {starts_[index], 0};
    }
    if (fillOrder_ == FillOrder::BottomUp) {
        return {0, starts_[index]};
    }
    // The container's y grows upwards while the list runs down, so a cell's bottom is the total
    // minus its far edge: with edges 0, 40, 100, 150, cell 0 sits at y 110 and cell 2 at 0.
    return {0, starts_.back() - starts_[index + 1]};
}

float TableView::distanceOf(const Vec2& containerPoint) const {
    if (isHorizontal()) {
        return containerPoint.x;
    }
    return fillOrder_ == FillOrder::BottomUp ? containerPoint.y : starts_.back() - containerPoint.y;
}

std::size_t TableView::indexAtDistance(float distance) const {
    // No shown cell has the index count_, so cellAtIndex answers null for it.
    if (count_ == 0 || distance < 0 || distance >= starts_.back()) {
        return count_;
    }
    // Finds the first edge beyond the distance; the cell begins one entry earlier. With edges 0,
    // 40, 100, 150, distance 40 gives cell 1: a shared edge belongs to the later cell.
    const auto it = std::upper_bound(starts_.begin(), starts_.end(), distance);
    return static_cast<std::size_t>(it - starts_.begin()) - 1;
}

void TableView::offsetChanged() {
    updateCells();
}

// A nested call leaves only a flag, so layoutPass never runs inside itself.
void TableView::updateCells() {
    // The data source may scroll or reload from inside cellAt: the pass then runs again.
    if (updating_) {
        updateAgain_ = true;
        return;
    }
    updating_ = true;
    do {
        updateAgain_ = false;
        layoutPass();
    } while (updateAgain_);
    updating_ = false;
}

void TableView::layoutPass() {
    const Size& view = getViewSize();
    const Vec2 offset = getContentOffset();
    const float z = getZoomScale();
    // The visible window of the container, as distances from the first cell's edge.
    const float low = (isHorizontal() ? -offset.x : -offset.y) / z;
    // Cell edges are unscaled, so offset and view size are divided by the zoom: offset -300,
    // height 200 and zoom 2 give the window 150 to 250.
    const float high = low + (isHorizontal() ? view.width : view.height) / z;
    float from = low;
    float to = high;
    if (!isHorizontal() && fillOrder_ == FillOrder::TopDown) {
        // Top-down distances run against y, so the window's ends swap: with a total of 500, y 300
        // to 500 becomes 0 to 200.
        from = starts_.back() - high;
        to = starts_.back() - low;
    }
    // Cell i is in view when it overlaps the window: starts_[i] < to and starts_[i + 1] > from.
    const std::size_t first = static_cast<std::size_t>(
        std::upper_bound(starts_.begin() + 1, starts_.end(), from) - (starts_.begin() + 1));
    // With edges 0, 40, 100, 150 and the window 40 to 100, first is 1 and last stops at 2, one
    // past the final cell in view.
    std::size_t last = first;
    while (last < count_ && starts_[last] < to) {
        ++last;
    }
    // Collected first because recycle erases from shown_, which this loop is walking. Recycling
    // before the fill below lets dequeueCell hand out these cells in the same pass.
    std::vector<std::size_t> leaving;
    for (const auto& [index, cell] : shown_) {
        if (index < first || index >= last) {
            leaving.push_back(index);
        }
    }
    for (std::size_t index : leaving) {
        recycle(index);
    }
    // cellAt may reload or scroll, so count_, dataSource_ and updateAgain_ are tested at each
    // step; a set updateAgain_ ends this pass, as another follows with a fresh window.
    for (std::size_t i = first; i < last && i < count_ && dataSource_ && !updateAgain_; ++i) {
        if (shown_.count(i)) {
            continue;
        }
        TableViewCell* cell = dataSource_->cellAt(this, i);
        if (!cell) {
            continue;
        }
        if (cell->getParent() && cell->getParent() != getContainer()) {
            logWarning("TableView: the data source gave a cell that has another parent");
            continue;
        }
        cell->setIndex(i);
        // With this anchor, cellOrigin's bottom-left corner serves directly as the position.
        cell->setAnchorPoint(Vec2(0, 0));
        cell->setContentSize(dataSource_->cellSize(this, i));
        cell->setPosition(cellOrigin(i));
        shown_[i] = cell;
        if (!cell->getParent()) {
            getContainer()->addChild(cell);
        }
    }
}

void TableView::recycle(std::size_t index) {
    auto it = shown_.find(index);
    if (it == shown_.end()) {
        return;
    }
    // Holds the cell after shown_ and the container let go of it, until free_ has it.
    RefPtr<TableViewCell> cell = it->second;
    shown_.erase(it);
    getContainer()->removeChild(cell.get(), false);
    cell->reset();
    free_.push_back(cell);
}

TableViewCell* TableView::dequeueCell() {
    if (free_.empty()) {
        return nullptr;
    }
    RefPtr<TableViewCell> cell = std::move(free_.back());
    free_.pop_back();
    // Alive until the end of the frame, by which time the table holds it again.
    cell->retain();
    cell->autorelease();
    return cell.get();
}

TableViewCell* TableView::cellAtIndex(std::size_t index) const {
    auto it = shown_.find(index);
    return it == shown_.end() ? nullptr : it->second.get();
}

std::vector<TableViewCell*> TableView::getShownCells() const {
    std::vector<TableViewCell*> cells;
    for (const auto& [index, cell] : shown_) {
        cells.push_back(cell.get());
    }
    return cells;
}

// --- taps -----------------------------------------------------------------------------------

bool TableView::onTouchBegan(Touch* touch, Event* event) {
    if (!ScrollView::onTouchBegan(touch, event)) {
        return false;
    }
    // A second finger clears the candidate, so a pinch does not end as a tap when its last finger
    // lifts.
    tapCandidate_ = getTouchCount() == 1;
    return true;
}

void TableView::onTouchEnded(Touch* touch, Event* event) {
    // Evaluated before the base class ends the touch, because the test needs the finger still
    // counted.
    const bool tap = tapCandidate_ && getTouchCount() == 1 && !isTouchMoved();
    ScrollView::onTouchEnded(touch, event);
    if (!tap || !tableDelegate_ || !isInsideView(viewLocation(touch))) {
        return;
    }
    // Container coordinates are the units of starts_, whatever the zoom and offset. A point beyond
    // the cells, or on a place left empty, finds no cell and the delegate hears nothing.
    const Vec2 point = getContainer()->convertToNodeSpace(touch->getLocation());
    if (TableViewCell* cell = cellAtIndex(indexAtDistance(distanceOf(point)))) {
        // The delegate may drop the table; keep the cell for the call.
        RefPtr<TableViewCell> keep(cell);
        tableDelegate_->onCellTouched(this, cell);
    }
}

}  // namespace engine
