// The steps of the guided courses. Level 1 (index 0) teaches moving the cursor, tapping,
// holding, drag painting and the area mode on its 5 x 5 board; level 2 (index 1) points out
// zooming, scrolling and the hint, check and seek-help buttons. Each step's callback opens the
// next step; the block numbers fit only the shipped levels 1 and 2. Nothing records that a
// course was seen: it runs every time.

#include "engine/drawing/Scale9Sprite.h"
#include "engine/events/EventListenerTouch.h"
#include "engine/nodes/Layer.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/ScrollView.h"
#include "game/common/LocalLanguage.h"
#include "game/play/GameScene.h"

namespace vantorelle {
namespace {

using engine::Rect;
using engine::Vec2;

std::string text(const char* key) {
    return LocalLanguage::getInstance()->localizedString(key);
}

}  // namespace

// --- highlights ---------------------------------------------------------------------------------

float GameScene::courseZoom() const {
    return scrollView_ ? scrollView_->getZoomScale() : 1;
}

Rect GameScene::courseBoardSquare(float side, int block) const {
    // From the block's centre 62 board units left and down: the board's frame included.
    const float z = courseZoom();
    const Vec2 p = blockWorldPosition(block);
    return Rect(p.x - 62 * z, p.y - 62 * z, side * z, side * z);
}

Rect GameScene::courseBlockSquare(int block) const {
    const Vec2 p = blockWorldPosition(block);
    return Rect(p.x - kBlockSize / 2, p.y - kBlockSize / 2, kBlockSize, kBlockSize);
}

Rect GameScene::courseControlBounds(const engine::Node* control) {
    if (!control || !control->getParent()) {
        return Rect();
    }
    const Vec2 p = control->getParent()->convertToWorldSpace(control->getPosition());
    const engine::Size& size = control->getContentSize();
    return Rect(p.x - size.width / 2, p.y - size.height / 2, size.width, size.height);
}

Rect GameScene::courseAreaSquare() const {
    const float side = kCursorArea * courseZoom();
    const Vec2 p = blockWorldPosition(selected_);
    return Rect(p.x - side / 2, p.y - side / 2, side, side);
}

Rect GameScene::courseCursorRect() const {
    const engine::Size& size = cursor_->getContentSize();
    const Vec2 p = blockWorldPosition(selected_);
    return Rect(p.x - size.width / 2, p.y - size.height / 2, size.width, size.height);
}

// --- level 1 ------------------------------------------------------------------------------------

void GameScene::startLevelOneCourse() {
    presolve();
    cursor_->setVisible(false);
    levelOneStep(1);
}

void GameScene::levelOneStep(int step) {
    auto next = [this, step] { levelOneStep(step + 1); };
    switch (step) {
        case 1:
            showCourseMsg(text("TC_0"), false, courseBoardSquare(604, 20), next);
            break;
        case 2:
            cursor_->setVisible(true);
            showDragMsg(text("TC_1"), {12, 0}, 1, next);
            break;
        case 3:
            // The tap that ends it also cycles block 0: blank to black.
            showCourseMsg(text("TC_2"), true, courseBlockSquare(0), next);
            break;
        case 4:
            showCourseMsg(text("TC_3"), true, courseBlockSquare(0), next);
            break;
        case 5:
            showDragMsg(text("TC_1"), {0, 19}, 1, next);
            break;
        case 6:
            // Completes while the finger is still down: the painting of step 7 goes on with it.
            showDragMsg(text("TC_4"), {19, 13, 12, 7, 6, 5}, 2, next);
            break;
        case 7:
            showDragMsg(text("TC_5"), {19, 13, 12, 7, 6, 5}, 3, next);
            break;
        case 8:
            showCourseMsg(text("TC_6"), true, courseControlBounds(modeButton_), next);
            break;
        case 9:
            showCourseMsg(text("TC_7"), false, courseAreaSquare(), next);
            break;
        case 10:
            showDragMsg(text("TC_1"), {selected_, 15}, 1, next);
            break;
        case 11:
            showCourseMsg(text("TC_8"), false, courseCursorRect(), next);
            break;
        case 12:
            // An area tap on clue 0: its blank blocks turn white.
            showCourseMsg(text("TC_9"), true, courseCursorRect(), next);
            break;
        case 13:
            showCourseMsg(text("TC_10"), true, courseControlBounds(modeButton_), next);
            break;
        case 14: {
            // The single-block cursor (its size and cross) whatever the mode button did.
            cursor_->setTag(0);
            layoutCursor(courseZoom());
            startTime();
            showDragMsg("", {selected_, 23}, 1, next);
            // The mode-button tap that ended step 13 is handed on only after this step is
            // built; from area mode it switches to single blocks, so the cursor, its mode and
            // the button agree again when step 15's tap decides block 23 and solves the level.
            cursor_->setTag(1);
            break;
        }
        case 15:
            // The course ends here; the level goes on with the time running.
            showCourseMsg("", true, courseBlockSquare(23), [] {});
            break;
        default:
            break;
    }
}

// --- level 2 ------------------------------------------------------------------------------------

void GameScene::startLevelTwoCourse() {
    presolve();
    cursor_->setVisible(false);
    // Only the controls take part in this course; the cursor's listener waits until its end.
    boardListener_->setEnabled(false);
    levelTwoStep(1);
}

void GameScene::levelTwoStep(int step) {
    auto next = [this, step] { levelTwoStep(step + 1); };
    const Rect board = courseBoardSquare(964, 56);
    switch (step) {
        case 1:
            showCourseMsg(text("TC_11"), false, board, next);
            break;
        case 2:
            showFingerAnimationMsg(text("TC_12"), board, next);
            break;
        case 3:
            showCourseMsg(text("TC_13"), false, board, next);
            break;
        case 4:
            showCourseMsg(text("TC_14"), false,
                          courseControlBounds(controlBar_->getChildByName(kHintButtonName)), next);
            break;
        case 5:
            showCourseMsg(text("TC_15"), false,
                          courseControlBounds(controlBar_->getChildByName(kCheckButtonName)), next);
            break;
        case 6:
            showCourseMsg(text("TC_16"), false,
                          courseControlBounds(controlBar_->getChildByName(kSeekHelpButtonName)),
                          next);
            break;
        case 7:
            showCourseMsg(text("TC_17"), false, Rect(), next);
            break;
        case 8:
            cursor_->setVisible(true);
            boardListener_->setEnabled(true);
            startTime();
            break;
        default:
            break;
    }
}

}  // namespace vantorelle
