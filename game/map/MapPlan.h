#pragma once

// MapPlan: the level map worked out from a map page before any sprite exists: the markers, the
// path dots, the decorations, the background pieces and the map's height.
//
// The page repeats every (tile height x map height in tiles - 200) points, centred across the
// scene; an object (x, y) of page k has its sprite's bottom-left corner at
// (horizontal offset + x * scale, k * page step + y * scale), scale being the content scale
// the page was parsed with. Markers follow the "Level" objects in document order, page after
// page; after the last level come placeholder markers until one reaches the map's top, which
// lies 320 points above the highest level marker. Dots ("Point") and decorations ("Elements")
// are laid page after page, each group sorted by y, until they reach that top.
//
// Building always ends: a pass over a page that raises nothing (an empty group, a page with no
// height) stops that loop, and the map still ends 320 points above the highest level marker.
// A page or an object coordinate beyond 100000 points, or a number that is not finite, is
// refused with a line on stderr and gives an empty plan.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"

namespace engine {
class TmxMap;
}

namespace vantorelle {

enum class MarkerKind { Passed, Current, Locked, Beyond };

// "map-level-2.png", "map-level-3.png", "map-level-1.png", "map-level-4.png".
const char* markerFrame(MarkerKind kind);

struct PlacedMarker {
    MarkerKind kind;
    // The level index; every placeholder past the last level carries the level count.
    int tag;
    engine::Vec2 centre;
};

struct PlacedSprite {
    std::string frame;
    engine::Vec2 centre;
};

struct BackgroundPiece {
    std::string frame;
    float scale;
    // Height of the bottom edge above the background's origin.
    float offset;
};

struct MapInput {
    float sceneWidth = 0;
    float viewHeight = 0;
    // The factor the page was parsed with; object positions are multiplied back by it.
    float contentScale = 1;
    int levelCount = 0;
    int passedCount = 0;
    // Size in points of a sprite frame; an empty size for a frame that does not exist.
    std::function<engine::Size(const std::string&)> frameSize;
};

struct MapPlan {
    float height = 0;
    float pageStep = 0;
    // In creation order: the levels, then the placeholders.
    std::vector<PlacedMarker> markers;
    // Centre of the marker of level index i, for the levels that got a marker.
    std::vector<engine::Vec2> levelPositions;
    std::vector<PlacedSprite> dots;
    std::vector<PlacedSprite> decorations;
    std::vector<BackgroundPiece> background;
};

// The background moves this fraction of the map's movement.
inline constexpr float kBackgroundRatio = 0.055f;
// The map ends this far above the highest level marker's centre.
inline constexpr float kMapTopMargin = 320;
// Consecutive pages overlap by this much.
inline constexpr float kPageOverlap = 200;

// A page without one of the groups "Level", "Point" or "Elements", or refused, gives an empty
// plan (height 0).
MapPlan planMap(const engine::TmxMap& page, const MapInput& input);

}  // namespace vantorelle
