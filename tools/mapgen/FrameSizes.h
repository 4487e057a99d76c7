#pragma once

// The sizes in points of the frames the map scene draws for a page's objects, read from their
// SVG sources, so the page keeps clear of what is really drawn.

#include <optional>
#include <string>
#include <vector>

namespace vantorelle::mapgen {

struct Size {
    double width = 0;
    double height = 0;
};

struct FrameSizes {
    Size marker;  // the largest of "map-level-1.png" .. "map-level-4.png"
    Size dot;     // "map-level-path.png"
    // The map avatar frame ("photo-player-bg.png"): a friends' stack stands on a marker's
    // centre with its bottom half its height above it.
    Size avatar;
    // decorations[i] is "map-decoration-(i + 1).png", gid i + 3.
    std::vector<Size> decorations;
};

// The first decoration gid: a decoration of gid g shows "map-decoration-(g - 2).png".
inline constexpr int kFirstDecorationGid = 3;

// The width and height attributes of an SVG's root, in points; nothing (with the reason in
// `error`) when the file cannot be read or has no positive whole sizes.
std::optional<Size> readSvgSize(const std::string& path, std::string& error);

// Reads the marker, dot and avatar frames and decorations 1 .. decorationFrames from
// `artDirectory` (the map sheet's SVG folder).
std::optional<FrameSizes> readFrameSizes(const std::string& artDirectory, int decorationFrames,
                                         std::string& error);

}  // namespace vantorelle::mapgen
