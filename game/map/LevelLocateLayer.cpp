/*
 * Lists the map's levels as rows of a table and moves the map to the row that is touched. The
 * layer is both data source and delegate of its table: init builds the table, which then asks for
 * row count, sizes and cells, while onEnter scrolls the list to the part of the map in view. Row
 * numbers and level indices are zero-based, and only the row texts count from one. The map is
 * looked up through the parent node each time it is needed.
 */
#include "game/map/LevelLocateLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/core/Create.h"
#include "engine/drawing/Label.h"
#include "engine/drawing/Sprite.h"
#include "engine/ui/TableView.h"
#include "engine/ui/TableViewCell.h"
#include "game/common/CommonUtils.h"
#include "game/common/LocalLanguage.h"
#include "game/common/LocalizedText.h"
#include "game/map/MenuScene.h"
#include "game/progress/LevelInfo.h"

namespace vantorelle {

namespace {

constexpr engine::Color4B kRowInk{240, 240, 240, 255};
constexpr float kRowFontSize = 32;
// The title and its divider take the panel's top.
constexpr float kTitleSpace = 110;
constexpr const char* kBefore = "\xEF\xB9\xA5";  // U+FE65, the mark before the current range
constexpr const char* kAfter = "\xEF\xB9\xA4";   // U+FE64, the mark after it

}  // namespace

LevelLocateLayer* LevelLocateLayer::create() {
    return engine::createAutoreleased<LevelLocateLayer>();
}

bool LevelLocateLayer::init() {
    if (!PopupLayer::init(LocalLanguage::getInstance()->localizedString("LevelLocate"),
                          kPanelHeight, true, true)) {
        return false;
    }
    const engine::Size& panel = contentPanel_->getContentSize();
    tableView_ =
        engine::TableView::create(this, engine::Size(panel.width, panel.height - kTitleSpace));
    tableView_->setName(kTableName);
    tableView_->setDelegate(this);
    // Puts row 0 at the bottom, which the offset worked out in onEnter relies on.
    tableView_->setFillOrder(engine::TableView::FillOrder::BottomUp);
    tableView_->setPosition(engine::Vec2(0, 0));
    contentPanel_->addChild(tableView_);
    return true;
}

std::size_t LevelLocateLayer::numberOfCells(engine::TableView*) {
    const int levels = LevelInfo::getInstance()->getMaxLevel();
    // Divided as doubles so that a partly filled last row counts: 301 levels give 3 rows, where
    // integer division would give 2.
    return static_cast<std::size_t>(std::ceil(levels / static_cast<double>(kLevelsPerRow)));
}

engine::Size LevelLocateLayer::cellSize(engine::TableView* table, std::size_t) {
    return {table->getViewSize().width, kRowHeight};
}

engine::TableViewCell* LevelLocateLayer::cellAt(engine::TableView* table, std::size_t index) {
    const engine::Size size = cellSize(table, index);
    // A reused cell still shows its former row, so the children are built once and found again by
    // name, while text and divider are set on every call.
    engine::TableViewCell* cell = table->dequeueCell();
    if (!cell) {
        cell = engine::TableViewCell::create();
        auto* label = engine::Label::createWithSystemFont("", CommonUtils::getSystemFont(false),
                                                          kRowFontSize);
        label->setName(kRowLabelName);
        label->setTextColor(kRowInk);
        label->setPosition(engine::Vec2(size.width / 2, size.height / 2));
        cell->addChild(label);
        engine::Node* line = engine::Sprite::createWithSpriteFrameName("window-line.png");
        // An empty node stands in for a missing divider image, so each cell has a child under that
        // name.
        if (!line) {
            line = engine::Node::create();
        }
        line->setName(kRowLineName);
        line->setPosition(engine::Vec2(size.width / 2, 0));
        cell->addChild(line);
    }

    LevelInfo* progress = LevelInfo::getInstance();
    // Row 2 covers indices 300 to 449 and reads 301 to 450, or ends at the last level if that
    // comes sooner.
    const int first = static_cast<int>(index) * kLevelsPerRow;
    const int end = first + kLevelsPerRow;
    const int passed = static_cast<int>(progress->getPassedNum());
    std::string text = formatLocalized(
        LocalLanguage::getInstance()->localizedString("LevelLocateFromTo"),
        {std::to_string(first + 1), std::to_string(std::min(end, progress->getMaxLevel()))});
    // The passed count doubles as the index of the current level: with 150 passed, level 151 is
    // current and row 1 gets the marks, not row 0.
    if (passed >= first && passed < end) {
        text = kBefore + text + kAfter;
    }
    if (auto* label = dynamic_cast<engine::Label*>(cell->getChildByName(kRowLabelName))) {
        label->setString(text);
    }
    if (engine::Node* line = cell->getChildByName(kRowLineName)) {
        // The divider lies on the cell's lower edge, and the lowest row has no row beneath it to
        // be divided from.
        line->setVisible(index != 0);
    }
    return cell;
}

void LevelLocateLayer::onCellTouched(engine::TableView* table, engine::TableViewCell* cell) {
    CommonUtils::playClickSound();
    // One touch only: a second one before the popup is gone reaches nobody.
    table->setDelegate(nullptr);
    if (MenuScene* scene = map()) {
        scene->mapScrollTo(static_cast<int>(cell->getIndex()) * kLevelsPerRow, true);
    }
    // Removal is put off because the table is still in the middle of this call, and removing the
    // popup now could free the table and cell under it.
    scheduleOnce([this](float) { removeFromParent(); }, 0, kRemoveKey);
}

// Done on entering rather than in init, because the parent is not set until the popup has been
// added to the map.
void LevelLocateLayer::onEnter() {
    PopupLayer::onEnter();
    MenuScene* scene = map();
    if (!scene || !scene->getScrollView()) {
        return;
    }
    const engine::ScrollView* view = scene->getScrollView();
    // The content offset turns negative as the map scrolls up, so its size is the height of the
    // window's lower edge: offset -2000 with a window of 1000 gives a middle of 2500.
    const float middle = std::abs(view->getContentOffset().y) + view->getViewSize().height / 2;
    // The first level at or above the middle of the map's window; its range goes mid-list.
    const std::vector<engine::Vec2>& positions = scene->getLevelPositions();
    std::size_t below = 0;
    while (below < positions.size() && positions[below].y < middle) {
        ++below;
    }
    const std::size_t rows = numberOfCells(tableView_);
    // Held to the last row, since every level may lie below the middle: with 300 levels, 300 / 150
    // gives row 2 while only rows 0 and 1 exist.
    const std::size_t row = std::min(below / kLevelsPerRow, rows > 0 ? rows - 1 : 0);
    // Brings the row's centre to the middle of the view: in a view 840 high, row 5 has its centre
    // at 660, so the offset is 420 - 660 = -240.
    const float target =
        tableView_->getViewSize().height / 2 - (static_cast<float>(row) + 0.5f) * kRowHeight;
    const float a = tableView_->getMinContainerOffset().y;
    const float b = tableView_->getMaxContainerOffset().y;
    // The two limits are sorted first because std::clamp is undefined when the low bound exceeds
    // the high one, as can happen when the list is shorter than its view.
    tableView_->setContentOffset(
        engine::Vec2(0, std::clamp(target, std::min(a, b), std::max(a, b))), false);
}

// Null without a parent or under any other kind of node, so callers must check the result.
MenuScene* LevelLocateLayer::map() const {
    return dynamic_cast<MenuScene*>(getParent());
}

}  // namespace vantorelle
