/*
 * Turns the plan worked out from the map page into nodes and hangs them in a vertical scroll view.
 * Markers, dots and decorations are created hidden, so they stay unseen until a culling pass shows
 * those near the window. buildMap fills the layers, then levelPositions_ and mapHeight_, then the
 * scroll view, and only then rebuilds the avatar stacks, which read all of these. That rebuild
 * ends in onScrolled, so the first culling pass runs before buildMap returns.
 */
#include <algorithm>
#include <string>

#include "engine/director/Director.h"
#include "engine/drawing/Label.h"
#include "engine/drawing/ParallaxNode.h"
#include "engine/drawing/Sprite.h"
#include "engine/drawing/SpriteFrameCache.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/LayerColor.h"
#include "engine/tmx/TmxMap.h"
#include "engine/ui/ScrollView.h"
#include "game/common/CommonUtils.h"
#include "game/map/MapPlan.h"
#include "game/map/MenuScene.h"
#include "game/progress/LevelInfo.h"

namespace vantorelle {

namespace {

constexpr engine::Color4B kMapGrey{216, 216, 216, 255};
constexpr engine::Color4B kNumberInk{0, 0, 0, 255};
constexpr float kNumberSize = 20;
constexpr float kTimeSize = 11;
// Fraction of the marker's height: on a marker 100 high the time is centred at 24, below the
// number at 50.
constexpr float kTimeHeight = 0.24f;
// Dots and decorations share decorationLayer_, where dots are drawn over decorations. The
// background's order applies in the map container and puts it behind all three layers.
constexpr int kDotZOrder = -1;
constexpr int kDecorationZOrder = -2;
constexpr int kBackgroundZOrder = -3;

engine::Size frameSize(const std::string& name) {
    engine::SpriteFrameCache& cache = engine::SpriteFrameCache::getInstance();
    // Checked first so that a missing frame gives the empty size that planMap expects instead of a
    // lookup that fails.
    if (!cache.hasSpriteFrame(name)) {
        return {};
    }
    // The untrimmed size, so transparent borders cut off when the atlas was packed still count in
    // the layout.
    return cache.getSpriteFrameByName(name)->getOriginalSize();
}

// Created hidden: only the culling pass shows what is near the window.
engine::Sprite* createHidden(const std::string& frame, const engine::Vec2& centre) {
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frame);
    if (sprite) {
        sprite->setPosition(centre);
        sprite->setVisible(false);
    }
    return sprite;
}

}  // namespace

void MenuScene::buildMap() {
    const engine::Size& size = getContentSize();
    addChild(engine::LayerColor::create(kMapGrey));

    mapContainer_ = engine::Node::create();
    decorationLayer_ = engine::Layer::create();
    levelLayer_ = engine::Layer::create();
    avatarLayer_ = engine::Layer::create();

    LevelInfo* progress = LevelInfo::getInstance();
    const int passed = static_cast<int>(progress->getPassedNum());
    MapInput input;
    input.sceneWidth = size.width;
    input.viewHeight = size.height;
    // The parser and the plan must get the same factor, because the plan multiplies the parsed
    // positions back by it.
    input.contentScale = engine::Director::getInstance().getContentScaleFactor();
    input.levelCount = progress->getMaxLevel();
    input.passedCount = passed;
    input.frameSize = frameSize;
    const MapPlan plan = planMap(
        engine::TmxMap::parse(CommonUtils::getBinFileContents("level.bin"), input.contentScale),
        input);

    for (const PlacedMarker& marker : plan.markers) {
        addMarker(marker);
    }
    for (const PlacedSprite& dot : plan.dots) {
        // A dot or decoration without its picture is dropped, unlike a marker, which addMarker
        // keeps as an empty sprite.
        if (engine::Sprite* sprite = createHidden(dot.frame, dot.centre)) {
            decorationLayer_->addChild(sprite, kDotZOrder);
        }
    }
    for (const PlacedSprite& decoration : plan.decorations) {
        if (engine::Sprite* sprite = createHidden(decoration.frame, decoration.centre)) {
            decorationLayer_->addChild(sprite, kDecorationZOrder);
        }
    }
    levelPositions_ = plan.levelPositions;
    mapHeight_ = plan.height;

    const engine::Size mapSize(size.width, mapHeight_);
    mapContainer_->setContentSize(mapSize);
    // The list order is the drawing order, as the layers share one z order: markers cover dots and
    // decorations, and avatars cover markers.
    for (engine::Layer* layer : {decorationLayer_, levelLayer_, avatarLayer_}) {
        layer->setContentSize(mapSize);
        mapContainer_->addChild(layer);
    }

    // The background moves a little with the map and not at all sideways.
    engine::ParallaxNode* background = engine::ParallaxNode::create();
    // When the map scrolls by 1000 points, the pieces move by 55. Their anchor is the bottom-left
    // corner because the planned offset is that of the bottom edge.
    for (const BackgroundPiece& piece : plan.background) {
        if (engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(piece.frame)) {
            sprite->setScale(piece.scale);
            sprite->setAnchorPoint(engine::Vec2(0, 0));
            background->addChild(sprite, 0, engine::Vec2(0, kBackgroundRatio),
                                 engine::Vec2(0, piece.offset));
        }
    }
    mapContainer_->addChild(background, kBackgroundZOrder);

    mapScrollView_ = engine::ScrollView::create(size, mapContainer_);
    mapScrollView_->setName(kScrollViewName);
    mapScrollView_->setDelegate(this);
    mapScrollView_->setDirection(engine::ScrollView::Direction::Vertical);
    mapScrollView_->setContainerSize(mapSize);
    addChild(mapScrollView_);
    // The passed count is also the index of the first level not yet passed: 12 passed gives index
    // 12, shown as number 13. With only 10 markers it becomes 9, and with none the -1 is raised to
    // 0 on the next line.
    focusLevel_ = std::min(passed, static_cast<int>(levelPositions_.size()) - 1);
    focusLevel_ = std::max(focusLevel_, 0);

    // Tied to avatarLayer_, which a rebuild empties but does not replace, so the listener outlasts
    // each rebuild.
    auto* rank = engine::EventListenerCustom::create(
        kRankEvent, [this](engine::EventCustom*) { rebuildAvatarStacks(); });
    engine::Director::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(
        rank, avatarLayer_);
    // Must stay last: it places stacks by levelPositions_, adds them to avatarLayer_ and passes
    // mapScrollView_ to the culling pass.
    rebuildAvatarStacks();
}

void MenuScene::addMarker(const PlacedMarker& placed) {
    engine::Sprite* marker = createHidden(markerFrame(placed.kind), placed.centre);
    if (!marker) {
        // Keep the level in its place even without its picture.
        marker = engine::Sprite::create();
        marker->setPosition(placed.centre);
        marker->setVisible(false);
    }
    // Level markers carry their index, which is one less than the number shown on them.
    marker->setTag(placed.tag);
    levelLayer_->addChild(marker);
    // Placeholders past the last level stand for no level, so they get no number or time.
    if (placed.kind == MarkerKind::Beyond) {
        return;
    }
    const engine::Size& size = marker->getContentSize();
    const std::string font = CommonUtils::getSystemFont(true);
    auto* number =
        engine::Label::createWithSystemFont(std::to_string(placed.tag + 1), font, kNumberSize);
    number->setName(kNumberLabelName);
    // A locked level's number keeps the label's default colour.
    if (placed.kind != MarkerKind::Locked) {
        number->setTextColor(kNumberInk);
    }
    number->setPosition(engine::Vec2(size.width / 2, size.height / 2));
    marker->addChild(number);
    if (placed.kind != MarkerKind::Passed) {
        return;
    }
    const std::vector<long>& times = LevelInfo::getInstance()->getPassed();
    // Times are stored by level index, so a Passed marker needs an entry at its tag.
    const long time = times[static_cast<std::size_t>(placed.tag)];
    auto* label =
        engine::Label::createWithSystemFont(CommonUtils::formatTime(time, false), font, kTimeSize);
    label->setName(kTimeLabelName);
    label->setTextColor(kNumberInk);
    label->setPosition(engine::Vec2(size.width / 2, size.height * kTimeHeight));
    marker->addChild(label);
}

}  // namespace vantorelle
