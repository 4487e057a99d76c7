#pragma once

#include <cstddef>

#include "engine/ui/TableViewDataSource.h"
#include "engine/ui/TableViewDelegate.h"
#include "game/ui/PopupLayer.h"

namespace engine {
class TableView;
}

namespace vantorelle {

class MenuScene;

// The level locator: a popup over the level map listing the levels in ranges of 150, the
// lowest range at the bottom as on the map, the range of the current level between marks.
// Touching a range scrolls the map to its first level and closes the popup on the next frame.
// Its parent must be the map (MenuScene); elsewhere it shows the list and does nothing.
class LevelLocateLayer : public PopupLayer,
                         public engine::TableViewDataSource,
                         public engine::TableViewDelegate {
public:
    static constexpr int kLevelsPerRow = 150;
    static constexpr float kRowHeight = 120;
    static constexpr float kPanelHeight = 950;
    static constexpr const char* kTableName = "LocatorTable";
    static constexpr const char* kRowLabelName = "LocatorRowLabel";
    static constexpr const char* kRowLineName = "LocatorRowLine";
    static constexpr const char* kRemoveKey = "AutoRemoveFromParent";

    static LevelLocateLayer* create();
    using PopupLayer::init;
    bool init() override;

    std::size_t numberOfCells(engine::TableView* table) override;
    engine::Size cellSize(engine::TableView* table, std::size_t index) override;
    engine::TableViewCell* cellAt(engine::TableView* table, std::size_t index) override;
    void onCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;

    void onEnter() override;

    engine::TableView* getTableView() const { return tableView_; }

private:
    MenuScene* map() const;

    // Owned by the node tree.
    engine::TableView* tableView_ = nullptr;
};

}  // namespace vantorelle
