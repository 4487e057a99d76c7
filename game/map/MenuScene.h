#pragma once

// MenuScene: the level map, a tall vertical scroll of every level from level 1 at the bottom,
// built anew each time the map is shown.
//   - MenuScene.cpp: creation, the top bar and side buttons, keys, entering, mapScrollTo
//   - MenuSceneBuild.cpp: the map from the page "level.bin" (markers, dots, decorations,
//     background), all created hidden
//   - MenuSceneCulling.cpp: the culling pass that shows what is near the window and gives
//     listeners to visible tappable markers and avatar stacks; the level tap
//   - MenuSceneAvatars.cpp: the avatar stacks of the player and the friends (rebuilt on
//     "MenuRank"), fanned out by a tap and folded by the next touch

#include <limits>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/nodes/Scene.h"
#include "engine/ui/Control.h"
#include "engine/ui/ScrollViewDelegate.h"

namespace engine {
class Layer;
class Node;
class ScrollView;
class Touch;
}  // namespace engine

namespace vantorelle {

struct PlacedMarker;

class MenuScene : public engine::Scene, public engine::ScrollViewDelegate {
public:
    // Node names, for code and tests that look for the parts.
    static constexpr const char* kScrollViewName = "MapScrollView";
    static constexpr const char* kTopBarName = "MapTopBar";
    static constexpr const char* kLocateButtonName = "MapLocateButton";
    static constexpr const char* kSettingButtonName = "MapSettingButton";
    static constexpr const char* kFastPassButtonName = "MapFastPassButton";
    static constexpr const char* kInviteButtonName = "MapInviteButton";
    static constexpr const char* kNumberLabelName = "MapLevelNumber";
    static constexpr const char* kTimeLabelName = "MapLevelTime";
    // The loading overlay a level tap puts up.
    static constexpr const char* kLoadingName = "MapLoading";
    // The custom event after which the avatar stacks are rebuilt.
    static constexpr const char* kRankEvent = "MenuRank";
    // While a stack is fanned out: the scene-wide layer whose next touch folds it back.
    static constexpr const char* kAvatarCatcherName = "MapAvatarCatcher";
    // A fanned stack is drawn above the other stacks.
    static constexpr int kFannedStackZOrder = 9;
    // How long a stack takes to fan out or fold back.
    static constexpr float kFanSeconds = 1.0f / 6.0f;
    // The loading overlay of a level tap goes above everything.
    static constexpr int kLoadingZOrder = std::numeric_limits<int>::max();

    static MenuScene* create();
    bool init() override;

    // The level index centred when the scene enters: min(passed count, markers - 1) after
    // creation; creators that want another level in view set it before the scene enters.
    void setFocusLevel(int index) { focusLevel_ = index; }
    int getFocusLevel() const { return focusLevel_; }

    // Scrolls so that the marker of `index` is at the middle of the view, never showing space
    // below the map. An index past the last marker takes the last; no markers, no scroll.
    void mapScrollTo(int index, bool animated);

    // The culling pass, run on every offset change (see MenuSceneCulling.cpp).
    void onScrolled(engine::ScrollView* view) override;

    engine::ScrollView* getScrollView() const { return mapScrollView_; }
    engine::Node* getMapContainer() const { return mapContainer_; }
    engine::Layer* getDecorationLayer() const { return decorationLayer_; }
    engine::Layer* getLevelLayer() const { return levelLayer_; }
    engine::Layer* getAvatarLayer() const { return avatarLayer_; }
    // Centre of the marker of level index i in the container, for the levels on the map.
    const std::vector<engine::Vec2>& getLevelPositions() const { return levelPositions_; }
    float getMapHeight() const { return mapHeight_; }

    void locateBtnTouchUpInside(engine::Ref* sender, engine::Control::EventType event);
    void settingBtnTouchUpInside(engine::Ref* sender, engine::Control::EventType event);
    void fastPassBtnTouchUpInside(engine::Ref* sender, engine::Control::EventType event);
    void inviteBtnTouchUpInside(engine::Ref* sender, engine::Control::EventType event);

    void onEnter() override;

private:
    // MenuSceneBuild.cpp
    void buildMap();
    void addMarker(const PlacedMarker& marker);

    // MenuScene.cpp
    void buildTopBar();
    void buildSideButtons();
    void listenForKeys();
    void openSettings();

    // MenuSceneCulling.cpp
    void listenForDragEnds();
    void cull();
    void listenForLevelTaps(engine::Node* marker);
    void levelTapped(engine::Node* marker, engine::Touch* touch);

    // MenuSceneAvatars.cpp
    void rebuildAvatarStacks();
    void listenForStackTaps(engine::Node* stack);
    void stackTapped(engine::Node* stack, engine::Touch* touch);
    void fanOut(engine::Node* stack);
    void foldFannedStack();

    // Owned by the node tree.
    engine::Node* mapContainer_ = nullptr;
    engine::Layer* decorationLayer_ = nullptr;
    engine::Layer* levelLayer_ = nullptr;
    engine::Layer* avatarLayer_ = nullptr;
    engine::ScrollView* mapScrollView_ = nullptr;
    engine::Node* inviteButton_ = nullptr;

    std::vector<engine::Vec2> levelPositions_;
    int focusLevel_ = 0;
    float mapHeight_ = 0;
    // A culling pass was skipped during a drag: the drag's end catches it up.
    bool cullingPending_ = false;
    // The stack fanned out, in avatarLayer_, until the next touch folds it; null when none.
    engine::Node* fannedStack_ = nullptr;
};

}  // namespace vantorelle
