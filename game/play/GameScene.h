#pragma once

// GameScene: the screen on which one level is played. Its sources, one concern each:
//   - GameSceneLayout.cpp: creation (header, control bar, board, scroll view), the timer, pause,
//     lifecycle, background and back key
//   - GameSceneZoom.cpp: keeping the board in the view, what must not scale with the zoom
//   - GameSceneMoves.cpp: blockChange, undo / redo, the completion sequence
//   - GameSceneInput.cpp: the cursor's touches (tap, hold to paint, drag), the input mode
//   - GameSceneClueAids.cpp: the optional clue aids (finished clues dimmed, marks by shape)
//   - GameSceneAssists.cpp: check, hint and seek-help, the rewarded-video listener
//   - GameSceneSave.cpp: the in-progress save and its restore
//   - GameSceneCourse.cpp: what the first levels do when the scene has entered
//   - GameSceneCourseOverlay.cpp, GameSceneCourseDrag.cpp: the course overlays
//   - GameSceneCourseScript.cpp: the steps of the courses of levels 1 and 2
//
// Block states live in `states_` (0 blank, 1 black, 2 white); each block's grid sprite carries
// the same value as its tag for code that reads the node tree.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Geometry.h"
#include "engine/nodes/Scene.h"
#include "engine/ui/Control.h"
#include "engine/ui/ScrollViewDelegate.h"
#include "game/bridge/VideoAdsDelegate.h"
#include "game/puzzle/SaveText.h"

namespace engine {
class ActionInterval;
class ControlButton;
class Event;
class EventListenerTouchOneByOne;
class Label;
class LabelAtlas;
class Layer;
class Node;
class Scale9Sprite;
class ScrollView;
class Sprite;
class Touch;
}  // namespace engine

namespace vantorelle {

class PopupLayer;

class GameScene : public engine::Scene, public engine::ScrollViewDelegate, public VideoAdsDelegate {
public:
    struct Block {
        int index = 0;
        int row = 0;  // 0 = top row
        int col = 0;
        engine::Sprite* sprite = nullptr;     // the grid sprite; its tag is the state
        engine::LabelAtlas* label = nullptr;  // the clue digits; null without a clue
    };
    using Record = puzzle::MoveRecord;
    using Move = std::vector<Record>;

    // Board geometry, in board units.
    static constexpr float kBlockSize = 120;
    static constexpr float kCursorSingle = 124;
    static constexpr float kCursorArea = 364;
    static constexpr const char* kHoldKey = "TouchHoldMark";
    // A move is saved this long after it was made, with the moves made meanwhile; play time
    // without moves is saved at the interval. Together they bound what a kill can lose.
    static constexpr float kMoveSaveDelay = 0.5f;
    static constexpr float kTimeSaveInterval = 1.5f;
    static constexpr const char* kBackgroundEvent = "ApplicationEnterBackground";
    // Video request types.
    static constexpr std::int32_t kVideoHint = 1;
    static constexpr std::int32_t kVideoCheck = 2;
    // Clue digits over their count, and after a check found a wrong decision in their square.
    static constexpr engine::Color3B kOverCountColour{204, 102, 0};
    static constexpr engine::Color3B kErrorColour{255, 0, 0};
    // A finished clue's digits with the aid on.
    static constexpr std::uint8_t kFinishedClueOpacity = 80;
    // Node names, for the code and tests that look for the parts.
    static constexpr const char* kPauseButtonName = "GamePauseButton";
    static constexpr const char* kOverCountMarkName = "OverCountMark";
    static constexpr const char* kErrorMarkName = "ErrorMark";
    static constexpr const char* kSeekHelpButtonName = "SeekHelp";
    static constexpr const char* kCheckButtonName = "Check";
    static constexpr const char* kHintButtonName = "Hint";

    // The popups this scene opens come from the popup library, which itself builds on this
    // scene; the application connects them here. Each factory gets the scene and returns a
    // popup that the scene adds to itself. Without a pause factory the pause button opens a
    // plain closable "Pause" popup; without a level-complete factory the completion sequence
    // ends after its zoom animation.
    using PopupFactory = std::function<PopupLayer*(GameScene&)>;
    static void setPausePopupFactory(PopupFactory factory);
    static void setLevelCompletePopupFactory(PopupFactory factory);

    // The scene for `levelIndex` (counted from 0), built and restored from its save; null when
    // the engine's scene cannot be set up. An invalid level still gives a scene, without board.
    static GameScene* create(int levelIndex);
    using engine::Scene::init;
    bool init(int levelIndex);

    // --- scroll view delegate (GameSceneZoom.cpp) ---------------------------------------------
    void onScrolled(engine::ScrollView* view) override;
    void onZoomed(engine::ScrollView* view) override;

    // --- rewarded-video listener (GameSceneAssists.cpp) ---------------------------------------
    void onCompleted(std::int32_t result, std::int32_t type) override;
    void onReady() override;

    // --- buttons ------------------------------------------------------------------------------
    void pauseBtnTouchUpInside(engine::Ref* sender, engine::Control::EventType event);
    void undoBtnTouchUpInside(engine::Ref* sender, engine::Control::EventType event);
    void doBtnTouchUpInside(engine::Ref* sender, engine::Control::EventType event);
    void switchBtnTouchUpInside(engine::Ref* sender, engine::Control::EventType event);
    void seekHelpBtnTouchUpInside(engine::Ref* sender, engine::Control::EventType event);
    void checkBtnTouchUpInside(engine::Ref* sender, engine::Control::EventType event);
    void hintBtnTouchUpInside(engine::Ref* sender, engine::Control::EventType event);

    // --- operations ---------------------------------------------------------------------------
    // Sets every listed block to `state`, recolours it and the clues around it; with `record`
    // the change is one undoable move with its sound. Runs the solved test in any case.
    // Indices outside the board are skipped.
    void blockChange(std::vector<int> blocks, int state, bool record);
    // Paints red every clue whose square holds a wrong decision.
    void errorCheck();
    // Decides the selected block as the solution says, as a recorded move.
    void hint();
    // Writes the in-progress save (not for level 0 or a completed level).
    void save();

    // --- lifecycle ----------------------------------------------------------------------------
    void onEnterTransitionFinished() override;
    void onExitTransitionStarted() override;
    // The timer step: the elapsed time and its label.
    void update(float dt) override;

    // --- state, for the popups, the courses and tests -------------------------------------------
    int getLevelIndex() const { return levelIndex_; }
    float getElapsed() const { return elapsed_; }
    int getChecksUsed() const { return checksUsed_; }
    int getHintsUsed() const { return hintsUsed_; }
    bool isCompleted() const { return completed_; }
    // The pause popup's retry sets it, so the leaving scene writes no save.
    void setCompleted(bool completed) { completed_ = completed; }
    int getBoardWidth() const { return width_; }
    int getBoardHeight() const { return height_; }
    const std::vector<bool>& getSolution() const { return solution_; }
    const std::vector<std::vector<int>>& getNeighbours() const { return neighbours_; }
    const std::vector<Block>& getBlocks() const { return blocks_; }
    // 0 blank, 1 black, 2 white; -1 for an index outside the board.
    int getBlockState(int block) const;
    int getSelected() const { return selected_; }
    void setSelected(int block) { selected_ = block; }
    const std::vector<Move>& getHistory() const { return history_; }
    int getHistoryPosition() const { return historyPosition_; }
    // 0 single block, 1 area (the cursor's tag).
    int getInputMode() const;
    bool isTimeRunning() const { return isUpdateScheduled(); }

    engine::Layer* getBoard() const { return board_; }
    engine::Node* getContainer() const { return container_; }
    engine::ScrollView* getScrollView() const { return scrollView_; }
    engine::Scale9Sprite* getCursor() const { return cursor_; }
    engine::Sprite* getCursorLineH() const { return cursorLineH_; }
    engine::Sprite* getCursorLineV() const { return cursorLineV_; }
    engine::Scale9Sprite* getCursorEdge() const { return cursorEdge_; }
    engine::Scale9Sprite* getBoardBox() const { return boardBox_; }
    const std::vector<engine::Sprite*>& getHorizontalLines() const { return horizontalLines_; }
    const std::vector<engine::Sprite*>& getVerticalLines() const { return verticalLines_; }
    engine::ControlButton* getPauseButton() const { return pauseButton_; }
    engine::ControlButton* getUndoButton() const { return undoButton_; }
    engine::ControlButton* getRedoButton() const { return redoButton_; }
    engine::ControlButton* getModeButton() const { return modeButton_; }
    engine::Label* getTimeLabel() const { return timeLabel_; }
    engine::Node* getControlBar() const { return controlBar_; }
    engine::EventListenerTouchOneByOne* getBoardListener() const { return boardListener_; }
    // The shapes beside the colours of a clue (null until first needed, and without the aid).
    engine::Node* getOverCountMark(int block) const;
    engine::Node* getErrorMark(int block) const;

    // The board point's block by the drag rule (a point on a line belongs to the block left of
    // it or below it; points left of or below the board count as on its edge); -1 past the
    // right or top edge.
    int blockAt(const engine::Vec2& boardPoint) const;
    // The centre of a block in board coordinates.
    engine::Vec2 blockPosition(int block) const;
    bool isOnBoard(int block) const { return block >= 0 && block < width_ * height_; }

    // Runs the hold of the touch held on the cursor now instead of after its second (a
    // keyboard's "hold to paint"); false when no hold is pending.
    bool holdNow();

    // Starts the per-frame timer.
    void startTime();
    // Pre-solves the first levels' listed blocks (no history entry).
    void presolve();

    // For create(); a scene is built by init.
    GameScene() = default;

private:
    // Layout (GameSceneLayout.cpp).
    static std::string timeText(float elapsed);
    void buildHeader(float topInset, float& headerHeight);
    void buildControlBar(float barTop, float barScale);
    bool buildBoard(const std::string& levelText);
    void buildScrollView(float bottomReserve);
    void listenForBackgroundAndKeys();

    // Zoom (GameSceneZoom.cpp).
    void layoutForZoom(float zoom);
    // The cursor's size for the mode and zoom, and its cross.
    void layoutCursor(float zoom);
    float pixelRatio() const;

    // Moves (GameSceneMoves.cpp).
    void setBlockState(int block, int state);
    void recolourClue(int block);
    bool isSolvedNow() const;
    void runCompletionSequence();
    // Where the level-complete popup opens once the zoom animation has finished.
    void openLevelCompletePopup();
    void updateUndoRedoButtons();

    // Clue aids (GameSceneClueAids.cpp): read once, when the scene is built.
    void readClueAids();
    // After a clue's colour changed: its dimming and its shapes.
    void showClueAids(int block);
    void layoutClueMarks(float zoom);

    // Input (GameSceneInput.cpp).
    void listenOnCursor();
    bool onBoardTouchBegan(engine::Touch* touch, engine::Event* event);
    void onBoardTouchMoved(engine::Touch* touch, engine::Event* event);
    void onBoardTouchEnded(engine::Touch* touch, engine::Event* event);
    void onBoardTouchCancelled(engine::Touch* touch, engine::Event* event);
    void onHold();
    // Ends the cursor touch under way without effect: no hold fires and lifting taps nothing.
    void cancelBoardTouch();
    void tapSelected();
    engine::Vec2 clampToBoard(const engine::Vec2& boardPoint) const;

    // Save (GameSceneSave.cpp).
    void restore();
    // Saves a little later, from the scheduler, unless a save is already due: a kill of the
    // program then loses at most the last moments of play, and no tap waits for a write.
    void scheduleSave(float delay);
    // Schedules a save once enough play time has passed since the last one.
    void saveElapsedTime();

    // Courses of the first two levels (GameSceneCourse.cpp).
    void runEnteringScript();
    void startLevelOneCourse();
    void startLevelTwoCourse();

    // --- course (GameSceneCourse*.cpp) -------------------------------------------------------
public:
    // One course step: a full-screen overlay (z kCourseZOrder) that shades all but `highlight`
    // (world coordinates; an empty one shades everything), shows `text` (already localized;
    // empty: no bar) and waits for a tap: anywhere, or with `showFinger` inside the highlight,
    // which a pressing finger points at; that tap then also acts on the game. The callback runs
    // once, before the overlay goes; without one the overlay stays.
    void showCourseMsg(const std::string& text, bool showFinger, const engine::Rect& highlight,
                       std::function<void()> callback);
    // One course step that waits for a gesture on the real board, demonstrated by a finger
    // over the highlighted `blocks`: mode 1 drag the cursor from the first block to the last,
    // 2 hold the first block, 3 paint all of them black in one drag. Any other mode never
    // completes.
    void showDragMsg(const std::string& text, const std::vector<std::int32_t>& blocks,
                     std::int32_t mode, std::function<void()> callback);

    static constexpr int kCourseZOrder = 999;
    static constexpr const char* kCourseOverlayName = "CourseOverlay";
    static constexpr const char* kCourseBarName = "CourseBar";
    static constexpr const char* kCourseTextName = "CourseText";
    static constexpr const char* kCourseFingerName = "CourseFinger";

private:
    // The pieces every overlay shares (GameSceneCourseOverlay.cpp). The overlay is added to
    // the scene and stops every key release; the shade covers all but what `stencil` draws (all
    // without one); the bar (null for empty text) is placed against `highlight`, below it when
    // the highlight's centre is in the upper half unless `above`.
    engine::Layer* openCourseOverlay();
    static void addCourseShade(engine::Layer* overlay, engine::Node* stencil);
    static engine::Node* addCourseBar(engine::Layer* overlay, const std::string& text,
                                      const engine::Rect& highlight, bool above);
    static void setCourseBarText(engine::Node* bar, const std::string& text,
                                 const engine::Rect& highlight, bool above);
    // Runs the step's callback, removes the overlay and hands `touch` on to the scene's own
    // listeners as a new touch-began.
    void finishCourseStep(engine::Layer* overlay, const std::function<void()>& callback,
                          engine::Touch* handOn);
    // Level 2's zoom lesson: an animated pinching hand; the taps also reach the controls.
    void showFingerAnimationMsg(const std::string& text, const engine::Rect& highlight,
                                std::function<void()> callback);
    engine::Vec2 blockWorldPosition(int block) const;
    // The pointing finger resting next to `point` (not yet moving), and its press there.
    static engine::Sprite* addCourseFinger(engine::Layer* overlay, const engine::Vec2& point);
    static engine::ActionInterval* coursePress();

    // Highlights of the course script (GameSceneCourseScript.cpp), in world coordinates.
    engine::Rect courseBoardSquare(float side, int block) const;
    engine::Rect courseBlockSquare(int block) const;
    static engine::Rect courseControlBounds(const engine::Node* control);
    engine::Rect courseAreaSquare() const;
    engine::Rect courseCursorRect() const;
    float courseZoom() const;
    void levelOneStep(int step);
    void levelTwoStep(int step);

    int levelIndex_ = 0;
    float elapsed_ = 0;
    // The play time the last save held.
    float savedElapsed_ = 0;
    int checksUsed_ = 0;
    int hintsUsed_ = 0;
    bool completed_ = false;

    int width_ = 0;
    int height_ = 0;
    std::vector<bool> solution_;
    std::vector<std::vector<int>> neighbours_;
    std::vector<int> clues_;
    std::vector<int> states_;
    std::vector<Block> blocks_;

    // Nodes, owned by the tree.
    std::vector<engine::Sprite*> horizontalLines_;
    std::vector<engine::Sprite*> verticalLines_;
    engine::Scale9Sprite* boardBox_ = nullptr;
    engine::Scale9Sprite* cursor_ = nullptr;
    engine::Sprite* cursorLineH_ = nullptr;
    engine::Sprite* cursorLineV_ = nullptr;
    engine::Scale9Sprite* cursorEdge_ = nullptr;
    engine::ControlButton* pauseButton_ = nullptr;
    engine::ControlButton* undoButton_ = nullptr;
    engine::ControlButton* redoButton_ = nullptr;
    engine::ControlButton* modeButton_ = nullptr;
    engine::Label* timeLabel_ = nullptr;
    engine::Node* controlBar_ = nullptr;
    engine::ScrollView* scrollView_ = nullptr;
    engine::Layer* board_ = nullptr;
    engine::Node* container_ = nullptr;
    // Owned by the event dispatcher, bound to the cursor.
    engine::EventListenerTouchOneByOne* boardListener_ = nullptr;

    bool dimFinishedClues_ = false;
    bool marksByShape_ = false;
    struct ClueMarks {
        engine::Sprite* overCount = nullptr;    // an underline
        engine::Scale9Sprite* error = nullptr;  // a ring
    };
    // Indexed by block, filled when the first mark of a clue is needed.
    std::vector<ClueMarks> clueMarks_;

    bool moved_ = false;
    // The state a hold paints; kNoPaint before it fired, kTouchSpent once the touch was cancelled.
    static constexpr int kNoPaint = -1;
    static constexpr int kTouchSpent = -2;
    int paintState_ = kNoPaint;
    int selected_ = -1;
    std::vector<Move> history_;
    int historyPosition_ = 0;
    engine::Vec2 lastTouch_;
};

}  // namespace vantorelle
