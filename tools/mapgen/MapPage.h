#pragma once

// One generated map page: level marker positions evenly spaced along a winding path, path dots
// evenly spaced between consecutive levels, and decorations placed clear of both. Objects are
// kept as the map scene uses them: the bottom-left corner of the sprite, in whole points, y up,
// each with its bottom in [0, page step) so that no object is drawn twice where pages overlap.

#include <optional>
#include <string>
#include <vector>

#include "tools/mapgen/FrameSizes.h"
#include "tools/mapgen/Geometry.h"
#include "tools/mapgen/Params.h"
#include "tools/mapgen/WindingPath.h"

namespace vantorelle::mapgen {

struct Decoration {
    int gid = 0;   // frame "map-decoration-(gid - 2).png"
    Point corner;  // bottom-left
    Size size;
    Box box() const { return {corner.x, corner.y, corner.x + size.width, corner.y + size.height}; }
};

struct MapPage {
    PageParams params;
    FrameSizes sizes;
    PathShape shape;
    std::vector<Point> levels;            // bottom-left corners, in document order (up the path)
    std::vector<Point> dots;              // bottom-left corners, by height
    std::vector<Decoration> decorations;  // by height

    Point levelCentre(std::size_t i) const {
        return {levels[i].x + sizes.marker.width / 2, levels[i].y + sizes.marker.height / 2};
    }
    Point dotCentre(std::size_t i) const {
        return {dots[i].x + sizes.dot.width / 2, dots[i].y + sizes.dot.height / 2};
    }
};

// What a level marker claims on the map: its own frame and, above it, the friends' avatar
// stack that may stand on it (bottom half the avatar's height above the marker's centre).
Box levelKeepOut(Point centre, const FrameSizes& sizes);

// The same inputs give the same page on every machine. Nothing, with the reason in `error`,
// when the parameters cannot give a sound page (crowded markers, no room for the margin above
// the last level, decorations that do not fit).
std::optional<MapPage> generatePage(const PageParams& params, const FrameSizes& sizes,
                                    std::string& error);

}  // namespace vantorelle::mapgen
