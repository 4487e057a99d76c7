#pragma once

#include <cstddef>

#include "engine/core/Geometry.h"

namespace engine {

class TableView;
class TableViewCell;

// What a table view shows. Asked during reloadData and whenever cells come into view.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;

    virtual std::size_t numberOfCells(TableView* table) = 0;
    // Only the extent along the table's direction matters for the layout (the height of a
    // vertical table's row); the whole size becomes the cell's content size.
    virtual Size cellSize(TableView* table, std::size_t index) = 0;
    // A cell for the index: table->dequeueCell() if it gives one, else a new cell. Null
    // leaves the place empty.
    virtual TableViewCell* cellAt(TableView* table, std::size_t index) = 0;
};

}  // namespace engine
