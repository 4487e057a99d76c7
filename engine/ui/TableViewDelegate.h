#pragma once

#include "engine/ui/ScrollViewDelegate.h"

namespace engine {

class TableView;
class TableViewCell;

// Hears a table view's cell taps, and its scrolls and zooms as any scroll view delegate.
class TableViewDelegate : public ScrollViewDelegate {
public:
    // A touch began and ended on this cell without moving (a tap).
    virtual void onCellTouched(TableView* table, TableViewCell* cell) = 0;
};

}  // namespace engine
