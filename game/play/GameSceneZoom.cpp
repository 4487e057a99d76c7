// The board in its scroll view: kept inside the view and centred where it is smaller, and the
// parts that must keep their screen size (line and frame widths) or sharpness (clue digits)
// adjusted at every zoom.

#include <algorithm>

#include "engine/director/Director.h"
#include "engine/drawing/LabelAtlas.h"
#include "engine/drawing/Scale9Sprite.h"
#include "engine/drawing/Sprite.h"
#include "engine/nodes/Layer.h"
#include "engine/ui/ScrollView.h"
#include "game/play/DigitSet.h"
#include "game/play/GameScene.h"

namespace vantorelle {

using engine::Size;
using engine::Vec2;

void GameScene::onScrolled(engine::ScrollView* view) {
    const Vec2 offset = view->getContentOffset();
    const Vec2 first = view->getMinContainerOffset();
    const Vec2 lo(std::min(first.x, 0.0f), std::min(first.y, 0.0f));
    const Vec2 hi(std::max(first.x, 0.0f), std::max(first.y, 0.0f));
    const Vec2 clamped(std::clamp(offset.x, lo.x, hi.x), std::clamp(offset.y, lo.y, hi.y));
    const bool xInside = clamped.x == offset.x;
    const bool yInside = clamped.y == offset.y;
    if (xInside && yInside && hi.x <= 0 && hi.y <= 0) {
        return;  // the board fills the view on both axes and stays inside it
    }
    const Vec2 wanted(hi.x > 0 ? hi.x * 0.5f : clamped.x, hi.y > 0 ? hi.y * 0.5f : clamped.y);
    view->setDelegate(nullptr);
    view->setContentOffset(wanted, false);
    view->setDelegate(this);
}

void GameScene::onZoomed(engine::ScrollView* view) {
    layoutForZoom(view->getZoomScale());
}

float GameScene::pixelRatio() const {
    const engine::Director& director = engine::Director::getInstance();
    const float frameWidth = director.getFrameSize().width;
    if (!(frameWidth > 0)) {
        return 1;
    }
    return director.getVisibleSize().width * director.getContentScaleFactor() / frameWidth;
}

void GameScene::layoutForZoom(float zoom) {
    if (!board_ || !(zoom > 0)) {
        return;
    }
    const float d = 1 / zoom;
    const float k = pixelRatio();

    // Digits: the map is swapped only when the zoom crosses into another set.
    const play::DigitSet& set = play::digitSetForZoom(zoom);
    const float csf = engine::Director::getInstance().getContentScaleFactor();
    for (const Block& block : blocks_) {
        engine::LabelAtlas* label = block.label;
        if (!label || label->getTag() == set.tag) {
            continue;
        }
        label->setCharMap(set.charMap, static_cast<int>(csf * set.itemWidth),
                          static_cast<int>(csf * set.itemHeight), '0');
        label->setScale(set.labelScale);
        label->setTag(set.tag);
    }

    const Size& boardSize = board_->getContentSize();
    for (engine::Sprite* line : horizontalLines_) {
        const Size& image = line->getContentSize();
        line->setScaleX(image.width > 0 ? boardSize.width / image.width : 1);
        line->setScaleY(k * d);
    }
    for (engine::Sprite* line : verticalLines_) {
        const Size& image = line->getContentSize();
        line->setScaleX(k * d);
        line->setScaleY(image.height > 0 ? boardSize.height / image.height : 1);
    }

    boardBox_->setScale(d);
    boardBox_->setPreferredSize(container_->getContentSize() * zoom);
    layoutCursor(zoom);
    layoutClueMarks(zoom);
}

void GameScene::layoutCursor(float zoom) {
    // The cross spans the middle block in both modes: ticks in from its edges that stop short
    // of the digit, at a constant screen thickness. The drawn frame is one point larger all round.
    const float d = 1 / zoom;
    const float side = (cursor_->getTag() == 0 ? kCursorSingle : kCursorArea) * zoom;
    cursor_->setScale(d);
    cursor_->setPreferredSize(Size(side, side));
    const Vec2 middle(side * 0.5f, side * 0.5f);
    if (cursorEdge_) {
        cursorEdge_->setPosition(middle);
        cursorEdge_->setPreferredSize(Size(side + 2, side + 2));
    }
    for (engine::Sprite* bar : {cursorLineH_, cursorLineV_}) {
        const float length = bar->getContentSize().width;
        bar->setPosition(middle);
        bar->setScaleX(length > 0 ? kBlockSize / length * zoom : 1);
        bar->setScaleY(1);
    }
}

}  // namespace vantorelle
