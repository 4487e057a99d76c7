#pragma once

// Keyboard and mouse play on the desktop. Every key and click becomes the touches a finger
// would make on the play scene (on the cursor, a button, or two fingers pinching), so the
// scene's own touch handling does the work and no second set of game rules exists:
//   - arrows: the cursor dragged one block, and the board scrolled to keep it in view
//   - Space or Enter: a tap on the cursor
//   - Shift held with arrows: a hold on the cursor (run at once) and a paint drag, one block
//     per arrow, lifted when Shift is released
//   - Tab: the mode button; Ctrl+Z: undo; Ctrl+Y or Ctrl+Shift+Z: redo; P: pause
//   - + and -: a pinch in the middle of the board
//   - a left click on a block away from the cursor: the cursor dragged there, then a tap
//   - a right click on a block: the cursor dragged there, then taps until the block is white
// Nothing happens unless the play scene is on top, with its board, and no popup or course step
// is over it. Going to the background lifts a paint and forgets the held Shift and Ctrl: their
// releases happen while the window is away and never arrive. Main thread; one object at a time.

#include <memory>

#include "engine/core/Geometry.h"
#include "engine/events/EventKeyboard.h"

namespace engine {
class EventListener;
class Node;
class TouchInput;
}  // namespace engine

namespace vantorelle {
class GameScene;
}

namespace vantorelle::desktop {

class DesktopPlayInput {
public:
    // The touch ids it uses, apart from the window's (the mouse 0, fingers from 1).
    static constexpr int kKeyFinger = 201;
    static constexpr int kPinchFirst = 202;
    static constexpr int kPinchSecond = 203;
    // Each + or - scales the two fingers' distance by this.
    static constexpr float kZoomStep = 1.25f;

    // Listens on the director's dispatcher from now on.
    DesktopPlayInput();
    ~DesktopPlayInput();
    DesktopPlayInput(const DesktopPlayInput&) = delete;
    DesktopPlayInput& operator=(const DesktopPlayInput&) = delete;

private:
    bool onKeyPressed(engine::KeyCode key);
    void onKeyReleased(engine::KeyCode key);
    void arrow(GameScene& scene, int dx, int dy);
    void paintStep(GameScene& scene, int dx, int dy);
    void endPaint();
    void onBackground();
    void tapCursor(GameScene& scene);
    void tapNode(const engine::Node* node);
    void zoom(GameScene& scene, float factor);
    // A click at a world point: the block there, or -1 when the point is not on the board in
    // view.
    static int clickedBlock(const GameScene& scene, const engine::Vec2& point);
    void clickBlock(int block, bool white);
    void dragCursorTo(GameScene& scene, int block);

    std::unique_ptr<engine::TouchInput> touches_;
    std::shared_ptr<bool> alive_;
    engine::EventListener* keys_ = nullptr;
    engine::EventListener* mouse_ = nullptr;
    engine::EventListener* rightClicks_ = nullptr;
    engine::EventListener* background_ = nullptr;
    bool shift_ = false;
    bool ctrl_ = false;
    bool painting_ = false;
    engine::Vec2 fingerAt_;
    engine::Vec2 mouseDownAt_;
    bool mouseOnCursor_ = false;
};

}  // namespace vantorelle::desktop
