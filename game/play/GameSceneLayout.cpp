// Building the play scene: header, control bar, board and scroll view; the timer, pause,
// lifecycle, the background event and the back key.

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/core/Create.h"
#include "engine/director/Director.h"
#include "engine/drawing/Label.h"
#include "engine/drawing/LabelAtlas.h"
#include "engine/drawing/Scale9Sprite.h"
#include "engine/drawing/Sprite.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventKeyboard.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/LayerColor.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/ScrollView.h"
#include "game/bridge/AdUtils.h"
#include "game/bridge/VideoAds.h"
#include "game/common/CommonUtils.h"
#include "game/common/LocalLanguage.h"
#include "game/common/LocalizedText.h"
#include "game/play/GameScene.h"
#include "game/play/PlayArt.h"
#include "game/puzzle/Level.h"
#include "game/puzzle/Rules.h"
#include "game/ui/PopupLayer.h"

namespace vantorelle {
namespace {

using engine::Color3B;
using engine::Color4B;
using engine::Size;
using engine::Vec2;
using EventType = engine::Control::EventType;

// Heights in scene units. The header's leaves out the top inset, which buildHeader adds on top;
// the bar's is the unscaled value, multiplied by barScale in both init and buildControlBar, so the
// two must keep using the same formula.
constexpr float kHeaderHeight = 114;
constexpr float kBarHeight = 106;
// Only tall screens are measured against this height: a scene 1639.2 high gives a bar scale of
// 1639.2 / 1366 = 1.2, hence a bar 127.2 high instead of 106.
constexpr float kDesignHeight = 1366;
constexpr Color4B kTextColor{36, 36, 36, 255};
constexpr Color3B kLineColor{128, 128, 128};
constexpr Color3B kCursorColor{0, 102, 255};
constexpr float kPausePanelHeight = 558;

// One factory shared by all play scenes. Being a local static, it is constructed on the first
// call, so a setter may run at any time before the first scene exists. The reference lets setter
// and reader work on the same object.
GameScene::PopupFactory& pausePopupFactory() {
    static GameScene::PopupFactory factory;
    return factory;
}

GameScene::PopupFactory& levelCompletePopupFactory() {
    static GameScene::PopupFactory factory;
    return factory;
}

std::string localized(const char* key) {
    return LocalLanguage::getInstance()->localizedString(key);
}

}  // namespace

std::string GameScene::timeText(float elapsed) {
    // Whole seconds; a time beyond any real play (only a damaged save holds one) shows capped
    // rather than overflowing the conversion.
    constexpr double kMaxSeconds = 1e12;
    // Negative and NaN times fail the comparison and show as 0. Fractions are cut, not rounded:
    // 61.7 gives 61 seconds.
    const long seconds =
        elapsed > 0 ? static_cast<long>(std::min(static_cast<double>(elapsed), kMaxSeconds)) : 0;
    return CommonUtils::formatTime(seconds, false);
}

// Replaces the factory for scenes already open as well, since it is looked up at each pause.
// Setting an empty one brings back the plain panel built in pauseBtnTouchUpInside.
void GameScene::setPausePopupFactory(PopupFactory factory) {
    pausePopupFactory() = std::move(factory);
}

// With an empty factory openLevelCompletePopup does nothing, so no popup follows a solved level.
void GameScene::setLevelCompletePopupFactory(PopupFactory factory) {
    levelCompletePopupFactory() = std::move(factory);
}

GameScene* GameScene::create(int levelIndex) {
    return engine::createAutoreleased<GameScene>(levelIndex);
}

// Builds from the top down, because each part is placed by the one above it. False means that the
// base scene, a needed button, the cursor or the board's frame could not be made. A level text
// that does not parse is no failure: the scene then stands with header and bar but without blocks.
bool GameScene::init(int levelIndex) {
    if (!engine::Scene::init()) {
        return false;
    }
    levelIndex_ = levelIndex;
    const bool tall = CommonUtils::designiPhoneX();
    const Size& size = getContentSize();
    const float topInset = tall ? CommonUtils::designMarginTop() - 22 : 0;
    const float bottomInset = CommonUtils::designMarginBottom();
    const float barScale = tall ? size.height / kDesignHeight : 1;

    addChild(engine::LayerColor::create(Color4B(216, 216, 216, 255)));
    float headerHeight = 0;
    buildHeader(topInset, headerHeight);
    const float barHeight = kBarHeight * barScale;
    // The value passed is the bar's lower edge: scene height less header less bar. buildScrollView
    // later reads it back from the bar's position as the upper limit of the board's view.
    buildControlBar(size.height - headerHeight - barHeight, barScale);
    // The two builders return nothing and report a missing picture through these pointers, so this
    // check has to stay directly behind them, before anything uses the buttons.
    if (!pauseButton_ || !undoButton_ || !redoButton_ || !modeButton_) {
        return false;
    }

    readClueAids();
    // levelIndex_ counts from 0 while the level texts are asked for from 1: index 0 fetches level
    // 1.
    if (buildBoard(CommonUtils::getLevelInfo(levelIndex_ + 1))) {
        if (!cursor_ || !boardBox_) {
            return false;
        }
        listenOnCursor();
        // Needs the container made by buildBoard and the bar's position, so it cannot move ahead
        // of either. The ad banner's height is reserved below the board together with the bottom
        // inset.
        buildScrollView(bottomInset + AdUtils::bannerHeight());
        restore();
    }
    listenForBackgroundAndKeys();
    return true;
}

void GameScene::buildHeader(float topInset, float& headerHeight) {
    const Size& size = getContentSize();
    // Set before the early return below, because init places the control bar by it even when the
    // pause button could not be built.
    headerHeight = topInset + kHeaderHeight;
    auto* header = engine::LayerColor::create(Color4B(46, 46, 46, 255), size.width, headerHeight);
    header->setPosition(Vec2(0, size.height - headerHeight));
    addChild(header);

    // Half of the 114 units without the inset, so 57 from the header's lower edge. Title and
    // button therefore stay clear of the inset however large it is.
    const float middle = (headerHeight - topInset) * 0.5f;
    auto* level = engine::Label::createWithSystemFont(
        formatLocalized(localized("LevelIdx"), {std::to_string(levelIndex_ + 1)}),
        CommonUtils::getSystemFont(false), 36);
    level->setTextColor(Color4B(240, 240, 240, 255));
    level->setAnchorPoint(Vec2(0, 0.5f));
    level->setPosition(Vec2(20, middle));
    header->addChild(level);

    engine::Scale9Sprite* highlight = play::nineSlice("common-click.png", engine::Rect(), false);
    if (!highlight) {
        return;
    }
    pauseButton_ = engine::ControlButton::create();
    pauseButton_->setName(kPauseButtonName);
    pauseButton_->setBackgroundForState(highlight, engine::Control::State::Highlighted);
    engine::Sprite* icon = play::frameSprite("top-btn-pause.png");
    const Size iconSize = icon->getContentSize();
    // The button is half as large again as its icon, which widens the area that takes touches. The
    // position below still goes by the icon: a 40 wide icon ends 20 from the screen's edge, its 60
    // wide button 10 from it.
    pauseButton_->setPreferredSize(iconSize * 1.5f);
    const Size buttonSize = pauseButton_->getContentSize();
    icon->setPosition(Vec2(buttonSize.width * 0.5f, buttonSize.height * 0.5f));
    pauseButton_->addChild(icon, -1);
    pauseButton_->addTarget(this, &GameScene::pauseBtnTouchUpInside, EventType::TouchUpInside);
    pauseButton_->setPosition(Vec2(size.width - iconSize.width * 0.5f - 20, middle));
    header->addChild(pauseButton_);
}

void GameScene::buildControlBar(float barTop, float barScale) {
    const Size& size = getContentSize();
    const float barHeight = kBarHeight * barScale;
    auto* bar = engine::Layer::create();
    bar->setContentSize(Size(size.width, barHeight));
    bar->setPosition(Vec2(0, barTop));
    addChild(bar);
    controlBar_ = bar;
    const float middle = barHeight * 0.5f;

    // Undo and redo share their pictures; undo shows them mirrored.
    const float arrowWidth = play::frameSize("game-arrow1.png").width * 1.5f;
    // Gives null unless both pictures are there. Arrows start disabled, as a fresh board has no
    // move to undo or redo.
    auto makeArrow = [&](bool flipped) -> engine::ControlButton* {
        engine::Scale9Sprite* normal = play::nineSlice("game-arrow2.png", engine::Rect(), false);
        engine::Scale9Sprite* disabled = play::nineSlice("game-arrow1.png", engine::Rect(), false);
        if (!normal || !disabled) {
            return nullptr;
        }
        normal->setFlippedX(flipped);
        disabled->setFlippedX(flipped);
        auto* button = engine::ControlButton::createWithBackground(normal);
        button->setBackgroundForState(disabled, engine::Control::State::Disabled);
        button->setPreferredSize(Size(arrowWidth, barHeight * 0.5f));
        button->setEnabled(false);
        return button;
    };
    undoButton_ = makeArrow(true);
    redoButton_ = makeArrow(false);
    engine::Scale9Sprite* mode = play::nineSlice("game-mode1.png", engine::Rect(), false);
    if (!undoButton_ || !redoButton_ || !mode) {
        // Both arrows are cleared even if only the mode picture is missing, so that init sees the
        // failure. The time label and the assist buttons are not built in that case.
        undoButton_ = redoButton_ = nullptr;
        return;
    }
    modeButton_ = engine::ControlButton::createWithBackground(mode);
    modeButton_->setPreferredSize(
        Size(play::frameSize("game-mode1.png").width * 2, barHeight * 0.5f));

    // Widths are read after the preferred sizes are set, as the row is laid out from them with
    // gaps of 5. With widths of 60, 60 and 80 the centres fall at 35, 100 and 175.
    const float undoWidth = undoButton_->getContentSize().width;
    const float redoWidth = redoButton_->getContentSize().width;
    const float modeWidth = modeButton_->getContentSize().width;
    undoButton_->setPosition(Vec2(undoWidth * 0.5f + 5, middle));
    const float redoX = undoButton_->getPosition().x + undoWidth * 0.5f + 5 + redoWidth * 0.5f;
    redoButton_->setPosition(Vec2(redoX, middle));
    modeButton_->setPosition(Vec2(redoX + redoWidth * 0.5f + 5 + modeWidth * 0.5f, middle));
    undoButton_->addTarget(this, &GameScene::undoBtnTouchUpInside, EventType::TouchUpInside);
    redoButton_->addTarget(this, &GameScene::doBtnTouchUpInside, EventType::TouchUpInside);
    modeButton_->addTarget(this, &GameScene::switchBtnTouchUpInside, EventType::TouchUpInside);
    bar->addChild(undoButton_);
    bar->addChild(redoButton_);
    bar->addChild(modeButton_);

    timeLabel_ = engine::Label::createWithSystemFont(timeText(elapsed_),
                                                     CommonUtils::getSystemFont(true), 32);
    timeLabel_->setTextColor(kTextColor);
    timeLabel_->setPosition(Vec2(size.width * 0.5f, middle));
    bar->addChild(timeLabel_);

    // From the right edge leftwards: "SeekHelp" rightmost, "Hint" leftmost.
    struct Assist {
        // The key is used twice, as the text to localize and as the button's node name. The level
        // 2 course finds the buttons on the bar by that name, so a changed key must fit both uses.
        const char* key;
        void (GameScene::*action)(engine::Ref*, EventType);
    };
    const Assist assists[] = {
        {kSeekHelpButtonName, &GameScene::seekHelpBtnTouchUpInside},
        {kCheckButtonName, &GameScene::checkBtnTouchUpInside},
        {kHintButtonName, &GameScene::hintBtnTouchUpInside},
    };
    // x is the left edge of what has been placed so far. In a 720 wide scene with titles 100 wide,
    // the first centre is 720 - 10 - 50 = 660 and x becomes 610; the second centre is 550.
    float x = size.width;
    for (const Assist& assist : assists) {
        auto* title = engine::Label::createWithSystemFont(localized(assist.key),
                                                          CommonUtils::getSystemFont(false), 32);
        title->setTextColor(kTextColor);
        auto* button = engine::ControlButton::create(title);
        button->setName(assist.key);
        button->addTarget(this, assist.action, EventType::TouchUpInside);
        const float width = button->getContentSize().width;
        x -= 10;
        button->setPosition(Vec2(x - width * 0.5f, middle));
        x -= width;
        bar->addChild(button);
    }
}

// Fills the puzzle data and builds the nodes for it. An unreadable text returns false before any
// member changes, which leaves blocks_ empty; onEnterTransitionFinished relies on that to start
// neither course nor clock. Missing frame or cursor pictures still return true and are caught by
// init.
bool GameScene::buildBoard(const std::string& levelText) {
    const auto level = puzzle::parseLevel(levelText);
    if (!level) {
        return false;
    }
    width_ = level->width;
    height_ = level->height;
    solution_ = level->solution;
    neighbours_ = level->neighbours;
    clues_ = level->clues;
    // Each block's state is held here and also as its sprite's tag, set below; both start as blank
    // and have to agree.
    states_.assign(static_cast<std::size_t>(level->blockCount()), puzzle::kBlank);

    const float boardWidth = width_ * kBlockSize;
    const float boardHeight = height_ * kBlockSize;
    board_ = engine::Layer::create();
    board_->setContentSize(Size(boardWidth, boardHeight));
    const float csf = engine::Director::getInstance().getContentScaleFactor();
    blocks_.reserve(states_.size());
    for (int i = 0; i < level->blockCount(); ++i) {
        Block block;
        block.index = i;
        // Blocks are numbered row by row from 0: on a board 5 wide, block 7 is row 1, column 2.
        // They are appended in that order, so a block's number is also its place in blocks_.
        block.row = i / width_;
        block.col = i % width_;
        block.sprite = play::frameSprite("game-base-grid.png");
        block.sprite->setTag(puzzle::kBlank);
        block.sprite->setColor(Color3B::white());
        block.sprite->setPosition(blockPosition(i));
        // Draw order on the board: block sprites at -1, clue digits, lines and frame at 0, the
        // cursor at 1 above them all.
        board_->addChild(block.sprite, -1);
        if (level->hasClue(i)) {
            // The digit cells are given in texture pixels, hence the content scale factor: 45 x 60
            // at factor 1, 90 x 120 at factor 2. The picture's first cell is the digit 0.
            block.label = engine::LabelAtlas::create(std::to_string(clues_[i]), "digit-l.png",
                                                     static_cast<int>(csf * 45),
                                                     static_cast<int>(csf * 60), '0');
            if (block.label) {
                block.label->setTag(0);
                block.label->setColor(Color3B::black());
                block.label->setPosition(blockPosition(i));
                board_->addChild(block.label, 0);
            }
        }
        blocks_.push_back(block);
    }

    // Only the lines between blocks, so a height of 5 gives 4 of them; the outer edge is drawn by
    // boardBox_.
    for (int i = 1; i < height_; ++i) {
        engine::Sprite* line = play::frameSprite("game-base-line.png");
        line->setColor(kLineColor);
        line->setPosition(Vec2(boardWidth * 0.5f, i * kBlockSize));
        board_->addChild(line);
        horizontalLines_.push_back(line);
    }
    for (int i = 1; i < width_; ++i) {
        engine::Sprite* line = play::frameSprite("game-base-line.png");
        line->setColor(kLineColor);
        line->setPosition(Vec2(i * kBlockSize, boardHeight * 0.5f));
        board_->addChild(line);
        verticalLines_.push_back(line);
    }

    boardBox_ = play::nineSlice("game-base-box.png", engine::Rect(4, 4, 2, 2), true);
    if (boardBox_) {
        boardBox_->setColor(Color3B::black());
        boardBox_->setPosition(Vec2(boardWidth * 0.5f, boardHeight * 0.5f));
        board_->addChild(boardBox_);
    }

    container_ = engine::Node::create();
    // Two units of margin on every side of the board, matched by the board's offset of (2, 2)
    // below. Change both together.
    container_->setContentSize(Size(boardWidth + 4, boardHeight + 4));
    board_->setPosition(Vec2(2, 2));
    container_->addChild(board_);

    cursor_ = play::nineSlice("game-base-select.png", engine::Rect(5, 5, 1, 1), true);
    if (cursor_) {
        cursor_->setColor(kCursorColor);
        // The cursor's tag holds its mode: 0 for single blocks, 1 for the area.
        cursor_->setTag(0);
        // The frame as drawn and the cross carry their own colours (deep blue lined with
        // white, untinted), so the cursor reads on black blocks as on white and blank ones.
        cursorEdge_ = play::nineSlice("game-base-select-edge.png", engine::Rect(7, 7, 1, 1), true);
        if (cursorEdge_) {
            cursor_->addChild(cursorEdge_);
        }
        cursorLineH_ = play::frameSprite("game-base-reticle.png");
        cursorLineV_ = play::frameSprite("game-base-reticle.png");
        cursorLineV_->setRotation(90);
        cursor_->addChild(cursorLineH_);
        cursor_->addChild(cursorLineV_);
        // The middle block: 5 x 5 gives 5 * 2 + 2 = 12, where the level 1 course begins its first
        // drag. With an even size the higher of the two middle indices is taken, so 8 x 8 gives
        // 36.
        selected_ = width_ * (height_ / 2) + width_ / 2;
        cursor_->setPosition(blockPosition(selected_));
        board_->addChild(cursor_, 1);
    }
    return true;
}

void GameScene::buildScrollView(float bottomReserve) {
    const Size& size = getContentSize();
    const float viewHeight = controlBar_->getPosition().y - bottomReserve;
    const Size& containerSize = container_->getContentSize();
    // The zoom at which the whole board fits, 2 units clear on each side. A container of 1204 x
    // 1204 in a view of 720 x 900 gives the smaller of 716 / 1204 and 896 / 1204, about 0.59.
    const float fit =
        std::min((size.width - 4) / containerSize.width, (viewHeight - 4) / containerSize.height);
    scrollView_ = engine::ScrollView::create(Size(size.width, viewHeight), container_);
    scrollView_->setDirection(engine::ScrollView::Direction::None);
    scrollView_->setDelegate(this);
    // A board that already fits gets 1 as both limits and cannot be zoomed. The limits must be set
    // before the zoom at the end, which counts on being clamped to them.
    scrollView_->setMinZoomScale(fit < 1 ? fit : 1);
    scrollView_->setMaxZoomScale(1);
    scrollView_->setPosition(Vec2(0, bottomReserve));
    addChild(scrollView_);
    // Clamped to the minimum: the whole board shows, and the zoom layout runs once.
    scrollView_->setZoomScale(0);
}

void GameScene::listenForBackgroundAndKeys() {
    auto& dispatcher = engine::Director::getInstance().getEventDispatcher();
    auto* background = engine::EventListenerCustom::create(
        kBackgroundEvent, [this](engine::EventCustom*) { save(); });
    dispatcher.addEventListenerWithSceneGraphPriority(background, this);

    auto* keys = engine::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](engine::KeyCode key, engine::Event* event) {
        // Both keys go through the pause button's own action, so a key press and a tap take the
        // same path. Stopping the event keeps it from listeners further down.
        if (key == engine::KeyCode::Back || key == engine::KeyCode::Menu) {
            if (pauseButton_) {
                pauseButton_->sendActions(EventType::TouchUpInside);
            }
            event->stopPropagation();
        }
    };
    dispatcher.addEventListenerWithSceneGraphPriority(keys, this);
}

void GameScene::pauseBtnTouchUpInside(engine::Ref*, EventType) {
    CommonUtils::playClickSound();
    // The clock stops before the popup is made, so every way out of here has to start it again:
    // directly if no popup came, otherwise through the close callback.
    unscheduleUpdate();
    // The back key can pause while a finger still holds the cursor.
    cancelBoardTouch();
    PopupLayer* popup = nullptr;
    if (pausePopupFactory()) {
        popup = pausePopupFactory()(*this);
    } else {
        popup = PopupLayer::create(localized("Pause"), kPausePanelHeight, true, false);
    }
    if (!popup) {
        startTime();
        return;
    }
    popup->setCloseCallback([this] { startTime(); });
    addChild(popup);
}

void GameScene::openLevelCompletePopup() {
    if (!levelCompletePopupFactory()) {
        return;
    }
    if (PopupLayer* popup = levelCompletePopupFactory()(*this)) {
        addChild(popup);
    }
}

// Called by the entering script, the courses and closing popups, in no fixed order. A clock that
// is already running is left alone, so repeated calls do no harm.
void GameScene::startTime() {
    // A solved level's time stays stopped, also when a popup closes afterwards.
    if (!completed_ && !isUpdateScheduled()) {
        scheduleUpdate();
    }
}

void GameScene::update(float dt) {
    elapsed_ += dt;
    // The text is laid out again only when the shown second changes.
    const std::string text = timeText(elapsed_);
    if (text != timeLabel_->getString()) {
        timeLabel_->setString(text);
    }
    // Runs on every frame, not only when the shown second changes.
    saveElapsedTime();
}

void GameScene::onEnterTransitionFinished() {
    engine::Scene::onEnterTransitionFinished();
    // Registered before the early return, so a scene without a board is a delegate too.
    // onExitTransitionStarted takes it off again; keep the two paired.
    VideoAds::addDelegate(this);
    VideoAds::load();
    // A board its save left solved is completing already: no course, no clock.
    if (blocks_.empty() || completed_) {
        return;
    }
    runEnteringScript();
}

void GameScene::onExitTransitionStarted() {
    engine::Scene::onExitTransitionStarted();
    VideoAds::removeDelegate(this);
    // The clock stops first, so the time that save sees no longer moves.
    unscheduleUpdate();
    save();
}

}  // namespace vantorelle
