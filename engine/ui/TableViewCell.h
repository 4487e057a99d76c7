#pragma once

#include <cstddef>

#include "engine/nodes/Node.h"

namespace engine {

// One row (or column) of a table view. The table positions it, gives it the data source's
// cell size as content size and its index, and takes it back for reuse when it leaves the
// view; subclasses hold what a data source needs to refill one.
class TableViewCell : public Node {
public:
    static constexpr std::size_t kNoIndex = static_cast<std::size_t>(-1);

    static TableViewCell* create();

    // kNoIndex while the cell waits for reuse.
    std::size_t getIndex() const { return index_; }
    void setIndex(std::size_t index) { index_ = index; }

    // Called when the table takes the cell back; the base forgets the index.
    virtual void reset() { index_ = kNoIndex; }

private:
    std::size_t index_ = kNoIndex;
};

}  // namespace engine
