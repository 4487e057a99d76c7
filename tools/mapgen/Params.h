#pragma once

// The tunable source of one map page: a small text file of "name = value" lines ("#" starts a
// comment). Every name has a default, so a file names only what it changes. Lengths are in
// points, y up from the page's bottom.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantorelle::mapgen {

// The map scene draws page k at k times (page height - kPageOverlap), so the top kPageOverlap
// points of a page are the bottom of the next one.
inline constexpr double kPageOverlap = 200;
// The map ends this far above the highest real level's marker centre.
inline constexpr double kTopMargin = 320;

struct PageParams {
    std::uint64_t seed = 3;
    int width = 768;     // page width: the map's design width
    int tileWidth = 32;  // the document's tile size; the page is whole tiles
    int tileHeight = 32;
    int pageHeight = 3488;  // includes the kPageOverlap shared with the next page
    int levelsPerPage = 24;
    int levelCount = 1138;  // levels the map shows; decides where the last one falls
    // Centre height of the page's first marker; lower when the levels' spacing along the
    // path does not reach that high.
    double firstLevelY = 170;
    double pathLeft = 100;  // range of the path's centre line
    double pathRight = 600;
    int windings = 3;          // full left-right swings per page step
    double wobble = 0.25;      // share of the second harmonic in the swing
    double dotSpacing = 30;    // between path dot centres
    double dotGap = 6;         // between a dot and a marker
    int decorations = 18;      // per page
    int decorationFrames = 8;  // frames map-decoration-1 .. N, gids 3 .. N + 2
    double clearance = 10;     // decorations to the path, the markers and each other
    double edgeMargin = 8;     // decorations to the page's side edges
    int attempts = 4000;       // rejection-sampling tries per decoration

    // Distance between the bottoms of consecutive pages on the map.
    double pageStep() const { return pageHeight - kPageOverlap; }
};

// Reads a parameter file's text over the defaults. On a fault, nothing, with "line N: reason"
// in `error` (unknown name, bad number, value out of range, inconsistent sizes).
std::optional<PageParams> parseParams(std::string_view text, std::string& error);

// Checks relations between values; empty when they hold.
std::string checkParams(const PageParams& params);

}  // namespace vantorelle::mapgen
