/*
 * Turns key and mouse events into sequences of touches played through touches_, so the play scene
 * reacts as it would to fingers. The constructor registers listeners, and nearly every handler
 * first asks playScene() for a scene that can be acted on, then works out world points from the
 * board's present scroll and zoom. painting_ ties the gestures together: while it is set,
 * kKeyFinger is already down, so the other gestures refuse to start until endPaint() lifts it.
 * Left clicks are queued and right clicks run at once, but both end in clickBlock(), which checks
 * the scene again.
 */
#include "host/desktop/play/DesktopPlayInput.h"

#include <cmath>

#include "engine/director/Director.h"
#include "engine/drawing/Scale9Sprite.h"
#include "engine/events/EventCustom.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTouch.h"
#include "engine/events/TouchInput.h"
#include "engine/nodes/Layer.h"
#include "engine/platform/InputRouter.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/ScrollView.h"
#include "game/app/GameApp.h"
#include "game/play/GameScene.h"
#include "game/ui/PopupLayer.h"

namespace vantorelle::desktop {

namespace {

using engine::KeyCode;
using engine::Vec2;

// The window's mouse touch.
constexpr int kMouse = 0;
// A press that moves less than this (design points, either axis) is a click, as the board's
// own move threshold.
constexpr float kClickSlop = 10;
// Distance between the two pinch fingers at the start. With kZoomStep at 1.25, plus spreads them
// from 200 to 250 and minus closes them from 200 to 160.
constexpr float kPinchSpan = 200;
// Before everything bound to the scene graph, so the keys are seen first.
constexpr int kListenerPriority = -1;
// A block leaving the view while painting scrolls the view this many blocks past it, so the
// finger's next step is never within the board's move threshold of its last.
constexpr float kPaintScrollBlocks = 2;
// White is at most two taps away (blank, black, white).
constexpr int kTapsToWhite = 2;

engine::Director& director() {
    return engine::Director::getInstance();
}

// The play scene, when the player could act on its board now.
GameScene* playScene() {
    auto* scene = dynamic_cast<GameScene*>(director().getRunningScene());
    if (!scene || !scene->getBoard() || !scene->getCursor() || !scene->getScrollView() ||
        scene->isCompleted()) {
        return nullptr;
    }
    // Only direct children that are visible count, so a hidden popup still attached to the scene
    // does not block play.
    for (const engine::Node* child : scene->getChildren()) {
        if (child->isVisible() && (dynamic_cast<const PopupLayer*>(child) ||
                                   child->getName() == GameScene::kCourseOverlayName)) {
            return nullptr;
        }
    }
    return scene;
}

// The result holds only for the present scroll and zoom. Work it out again after scrollIntoView(),
// as the board may have moved.
Vec2 worldOfBlock(const GameScene& scene, int block) {
    return scene.getBoard()->convertToWorldSpace(scene.blockPosition(block));
}

Vec2 cursorWorld(const GameScene& scene) {
    return scene.getBoard()->convertToWorldSpace(scene.getCursor()->getPosition());
}

// The block `dx` columns and `dy` rows (up is +1) from `block`; -1 off the board.
int neighbour(const GameScene& scene, int block, int dx, int dy) {
    const int width = scene.getBoardWidth();
    // Rows are numbered downwards, hence the minus for dy. With width 10, block 23 is column 3,
    // row 2, and one step up gives row 1, block 13.
    const int col = block % width + dx;
    const int row = block / width - dy;
    // The column is tested by itself because a plain block - 1 from column 0 would land at the end
    // of the row before.
    if (col < 0 || col >= width || row < 0 || row >= scene.getBoardHeight()) {
        return -1;
    }
    return row * width + col;
}

engine::Rect viewWorldRect(const GameScene& scene) {
    const engine::ScrollView* view = scene.getScrollView();
    const Vec2 origin = view->convertToWorldSpace(Vec2());
    const engine::Size& size = view->getViewSize();
    return {origin.x, origin.y, size.width, size.height};
}

// Scrolls the board so the whole block is in view, `margin` points past the edge it crossed.
void scrollIntoView(GameScene& scene, int block, float margin = 0) {
    engine::ScrollView* view = scene.getScrollView();
    const engine::Rect rect = viewWorldRect(scene);
    const float half = GameScene::kBlockSize * view->getZoomScale() / 2;
    const Vec2 at = worldOfBlock(scene, block);
    // The move needed on one axis. With half 20 and a view from 0 to 400, a centre at 410 gives
    // 400 - 430 = -30, which puts the block flush with the edge; a margin of 80 makes it -110. A
    // block overhanging both ends is lined up with the low one.
    auto shift = [half, margin](float centre, float low, float high) {
        if (centre - half < low) {
            return low - (centre - half) + margin;
        }
        if (centre + half > high) {
            return high - (centre + half) - margin;
        }
        return 0.0f;
    };
    const Vec2 by(shift(at.x, rect.origin.x, rect.origin.x + rect.size.width),
                  shift(at.y, rect.origin.y, rect.origin.y + rect.size.height));
    // Set without animation, because callers work out touch points straight afterwards and need
    // the final position.
    if (by != Vec2()) {
        view->setContentOffset(view->getContentOffset() + by, false);
    }
}

}  // namespace

DesktopPlayInput::DesktopPlayInput()
    : touches_(std::make_unique<engine::TouchInput>(director().getEventDispatcher())),
      alive_(std::make_shared<bool>(true)) {
    engine::EventDispatcher& dispatcher = director().getEventDispatcher();

    auto* keys = engine::EventListenerKeyboard::create();
    // A key that was used stops here. Shift, Ctrl and keys with no meaning at the moment travel on
    // to the other listeners.
    keys->onKeyPressed = [this](KeyCode key, engine::Event* event) {
        if (onKeyPressed(key)) {
            event->stopPropagation();
        }
    };
    keys->onKeyReleased = [this](KeyCode key, engine::Event*) { onKeyReleased(key); };
    dispatcher.addEventListenerWithFixedPriority(keys, kListenerPriority);
    keys_ = keys;

    // Sees the mouse's touches beside whoever claims them; a press that stays put away from
    // the cursor is a click on a block.
    auto* mouse = engine::EventListenerTouchOneByOne::create();
    mouse->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
        // The touches made by this class go through the same dispatcher with ids 201 to 203.
        // Without this test a tap it generates could be taken for a new mouse click.
        if (touch->getId() != kMouse) {
            return false;
        }
        mouseDownAt_ = touch->getLocation();
        const GameScene* scene = playScene();
        // Decided at the press, since the cursor may have been dragged elsewhere by the release. A
        // press on the cursor is left to the scene's own touch handling.
        mouseOnCursor_ = false;
        if (scene) {
            const engine::Node* cursor = scene->getCursor();
            const Vec2 local = cursor->convertToNodeSpace(mouseDownAt_);
            const engine::Size& size = cursor->getContentSize();
            mouseOnCursor_ = engine::Rect(0, 0, size.width, size.height).containsPoint(local);
        }
        return true;
    };
    mouse->onTouchEnded = [this](engine::Touch* touch, engine::Event*) {
        const Vec2 at = touch->getLocation();
        if (mouseOnCursor_ || std::abs(at.x - mouseDownAt_.x) > kClickSlop ||
            std::abs(at.y - mouseDownAt_.y) > kClickSlop) {
            return;
        }
        // Looked up afresh: the scene may have been completed or covered by a popup since the
        // press.
        const GameScene* scene = playScene();
        const int block = scene ? clickedBlock(*scene, at) : -1;
        if (block < 0) {
            return;
        }
        // After this touch has reached everyone, as a second touch from the player would.
        director().performOnMainThread([this, alive = std::weak_ptr<bool>(alive_), block] {
            // The queued work can outlive this object. Destroying it releases alive_, the lock
            // then fails and `this` is not touched.
            if (alive.lock()) {
                clickBlock(block, false);
            }
        });
    };
    dispatcher.addEventListenerWithFixedPriority(mouse, kListenerPriority);
    mouse_ = mouse;

    rightClicks_ = dispatcher.addCustomEventListener(
        engine::InputRouter::kSecondaryClickEvent, [this](engine::EventCustom* event) {
            const GameScene* scene = playScene();
            const auto* at = static_cast<const Vec2*>(event->getUserData());
            const int block = scene && at ? clickedBlock(*scene, *at) : -1;
            if (block >= 0) {
                clickBlock(block, true);
            }
        });
    background_ = dispatcher.addCustomEventListener(
        GameApp::kEnterBackgroundEvent, [this](engine::EventCustom*) { onBackground(); });
}

DesktopPlayInput::~DesktopPlayInput() {
    // The listeners capture `this`, so they are removed here. With no director left there is no
    // dispatcher to remove them from.
    if (engine::Director* running = engine::Director::peekInstance()) {
        engine::EventDispatcher& dispatcher = running->getEventDispatcher();
        for (engine::EventListener* listener : {keys_, mouse_, rightClicks_, background_}) {
            if (listener) {
                dispatcher.removeEventListener(listener);
            }
        }
    }
}

// Returns true when the key was used, which keeps it from later listeners.
bool DesktopPlayInput::onKeyPressed(KeyCode key) {
    // Modifiers are recorded before the scene is looked up, so one pressed while a popup is open
    // is still known when the popup closes.
    if (key == KeyCode::Shift) {
        shift_ = true;
        return false;
    }
    if (key == KeyCode::Ctrl) {
        ctrl_ = true;
        return false;
    }
    GameScene* scene = playScene();
    if (!scene) {
        return false;
    }
    switch (key) {
        case KeyCode::Left:
        case KeyCode::Right:
        case KeyCode::Up:
        case KeyCode::Down: {
            const int dx = key == KeyCode::Left ? -1 : key == KeyCode::Right ? 1 : 0;
            const int dy = key == KeyCode::Down ? -1 : key == KeyCode::Up ? 1 : 0;
            if (shift_) {
                paintStep(*scene, dx, dy);
            } else {
                arrow(*scene, dx, dy);
            }
            return true;
        }
        case KeyCode::Space:
        case KeyCode::Enter:
            // During a paint the key finger is already down and cannot tap as well. The key still
            // counts as used.
            if (!painting_) {
                tapCursor(*scene);
            }
            return true;
        case KeyCode::Tab:
            tapNode(scene->getModeButton());
            return true;
        case KeyCode::Z:
            if (!ctrl_) {
                return false;
            }
            tapNode(shift_ ? scene->getRedoButton() : scene->getUndoButton());
            return true;
        case KeyCode::Y:
            if (!ctrl_) {
                return false;
            }
            tapNode(scene->getRedoButton());
            return true;
        case KeyCode::Plus:
        case KeyCode::Minus:
            // Minus uses the inverse, 1 / 1.25 = 0.8.
            zoom(*scene, key == KeyCode::Plus ? kZoomStep : 1 / kZoomStep);
            return true;
        case KeyCode::P:
            tapNode(scene->getPauseButton());
            return true;
        default:
            return false;
    }
}

void DesktopPlayInput::onKeyReleased(KeyCode key) {
    if (key == KeyCode::Shift) {
        shift_ = false;
        endPaint();
    } else if (key == KeyCode::Ctrl) {
        ctrl_ = false;
    }
}

// One complete touch per key press, from the cursor to the next block. The first scroll puts the
// starting point in view; the last one reads the selection again, as the drag may have changed it.
void DesktopPlayInput::arrow(GameScene& scene, int dx, int dy) {
    if (painting_) {
        return;
    }
    const int to = neighbour(scene, scene.getSelected(), dx, dy);
    if (to < 0) {
        return;
    }
    scrollIntoView(scene, scene.getSelected());
    touches_->down(kKeyFinger, cursorWorld(scene));
    touches_->move(kKeyFinger, worldOfBlock(scene, to));
    touches_->up(kKeyFinger, worldOfBlock(scene, to));
    scrollIntoView(scene, scene.getSelected());
}

// The first step presses the finger and asks for the hold; later steps only move that same finger,
// which stays down until endPaint().
void DesktopPlayInput::paintStep(GameScene& scene, int dx, int dy) {
    if (!painting_) {
        scrollIntoView(scene, scene.getSelected());
        fingerAt_ = cursorWorld(scene);
        touches_->down(kKeyFinger, fingerAt_);
        // Area mode has no hold: then the arrow is only a move.
        if (!scene.holdNow()) {
            // The press is withdrawn first because arrow() puts the same finger down again.
            // painting_ is still false here, otherwise arrow() would return without moving.
            touches_->cancel(kKeyFinger);
            arrow(scene, dx, dy);
            return;
        }
        painting_ = true;
    }
    const int from = scene.blockAt(scene.getCursor()->getPosition());
    const int to = scene.isOnBoard(from) ? neighbour(scene, from, dx, dy) : -1;
    // At the board's edge the finger stays where it is and the paint goes on, so the next arrow
    // can turn another way.
    if (to < 0) {
        return;
    }
    const float pitch = GameScene::kBlockSize * scene.getScrollView()->getZoomScale();
    // Tests the block's centre, so a block cut by the edge by less than half does not scroll the
    // view. If blocks were 40 points wide, zoom 1.5 would give a pitch of 60 and a margin of 120.
    if (!viewWorldRect(scene).containsPoint(worldOfBlock(scene, to))) {
        scrollIntoView(scene, to, kPaintScrollBlocks * pitch);
    }
    // Taken after any scroll, and kept because endPaint() has to lift the finger at its last
    // position.
    fingerAt_ = worldOfBlock(scene, to);
    touches_->move(kKeyFinger, fingerAt_);
}

// Lifts the finger even when the play scene is no longer available, so the touch is not left down.
// Only the scroll needs the scene.
void DesktopPlayInput::endPaint() {
    if (!painting_) {
        return;
    }
    painting_ = false;
    touches_->up(kKeyFinger, fingerAt_);
    if (GameScene* scene = playScene()) {
        scrollIntoView(*scene, scene->getSelected());
    }
}

void DesktopPlayInput::onBackground() {
    endPaint();
    shift_ = false;
    ctrl_ = false;
}

// Has no painting_ test of its own: callers must make sure the key finger is up.
void DesktopPlayInput::tapCursor(GameScene& scene) {
    scrollIntoView(scene, scene.getSelected());
    const Vec2 at = cursorWorld(scene);
    touches_->down(kKeyFinger, at);
    touches_->up(kKeyFinger, at);
}

// Taps the node's centre, measured in the node's own space, so its anchor, scale and position are
// accounted for. A null node is ignored.
void DesktopPlayInput::tapNode(const engine::Node* node) {
    if (!node || painting_) {
        return;
    }
    const engine::Size& size = node->getContentSize();
    const Vec2 at = node->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
    touches_->down(kKeyFinger, at);
    touches_->up(kKeyFinger, at);
}

// Both fingers go down before either moves, so the scene sees a pinch and not a drag. They lie
// left and right of the view's centre: plus takes them from 100 points away to 125, minus to 80.
void DesktopPlayInput::zoom(GameScene& scene, float factor) {
    if (painting_) {
        return;
    }
    const engine::Rect rect = viewWorldRect(scene);
    const Vec2 centre(rect.origin.x + rect.size.width / 2, rect.origin.y + rect.size.height / 2);
    auto finger = [&centre](float span, float side) { return centre + Vec2(side * span / 2, 0); };
    const float to = kPinchSpan * factor;
    touches_->down(kPinchFirst, finger(kPinchSpan, -1));
    touches_->down(kPinchSecond, finger(kPinchSpan, 1));
    touches_->move(kPinchFirst, finger(to, -1));
    touches_->move(kPinchSecond, finger(to, 1));
    touches_->up(kPinchFirst, finger(to, -1));
    touches_->up(kPinchSecond, finger(to, 1));
}

// The view is tested first because a zoomed or scrolled board reaches beyond it, and blocks out
// there must not take clicks. The board's bounds come next, so blockAt() is given only points on
// the board.
int DesktopPlayInput::clickedBlock(const GameScene& scene, const Vec2& point) {
    if (!viewWorldRect(scene).containsPoint(point)) {
        return -1;
    }
    const Vec2 local = scene.getBoard()->convertToNodeSpace(point);
    const engine::Size& size = scene.getBoard()->getContentSize();
    if (!engine::Rect(0, 0, size.width, size.height).containsPoint(local)) {
        return -1;
    }
    const int block = scene.blockAt(local);
    return scene.isOnBoard(block) ? block : -1;
}

// The scene may not accept the move, so the caller has to compare getSelected() with the block
// afterwards.
void DesktopPlayInput::dragCursorTo(GameScene& scene, int block) {
    if (scene.getSelected() == block) {
        return;
    }
    touches_->down(kKeyFinger, cursorWorld(scene));
    touches_->move(kKeyFinger, worldOfBlock(scene, block));
    touches_->up(kKeyFinger, worldOfBlock(scene, block));
}

// A left click arrives here through the queue, so the scene, the paint and the block's range are
// all checked again.
void DesktopPlayInput::clickBlock(int block, bool white) {
    GameScene* scene = playScene();
    if (!scene || painting_ || !scene->isOnBoard(block)) {
        return;
    }
    dragCursorTo(*scene, block);
    // If the cursor did not arrive, a tap would change some other block.
    if (scene->getSelected() != block) {
        return;
    }
    if (!white) {
        tapCursor(*scene);
        return;
    }
    // Marking is a single-block tap: area mode is left for it and taken up again.
    const bool area = scene->getInputMode() != 0;
    if (area) {
        tapNode(scene->getModeButton());
    }
    // Stops at state 2, so a block already white gets no tap, and the cap ends the loop if taps
    // have no effect. A tap can also complete the board or bring up a popup; playScene() then no
    // longer returns this scene.
    for (int taps = 0;
         taps < kTapsToWhite && scene->getBlockState(block) != 2 && playScene() == scene; ++taps) {
        tapCursor(*scene);
    }
    // The mode button is tapped back only while the same scene can still be played.
    if (area && playScene() == scene) {
        tapNode(scene->getModeButton());
    }
}

}  // namespace vantorelle::desktop
