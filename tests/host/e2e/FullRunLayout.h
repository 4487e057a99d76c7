#pragma once

// Where the game draws what the whole-game run touches, worked out from the real files (the map
// page, the sprite sheets) and the layout rules of each screen, in design points with the
// origin at the bottom-left, as the input script takes them.
//
// The screen: a fixed-height design 1366 points high, so a frame of W x H pixels is
// W * 1366 / H points wide; frames wider than 768 pixels use the double-resolution art ("fhd",
// content scale 2), whose frames measure their pixel size / 2 in points.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"

namespace vantorelle::e2e {

struct Screen {
    engine::Size frame{1080, 1920};

    static constexpr float kHeight = 1366;
    float width() const { return frame.width * kHeight / frame.height; }
    float contentScale() const { return frame.width > 768 ? 2.0f : 1.0f; }
    std::string artFolder() const { return frame.width > 768 ? "fhd" : "hd"; }
};

// Frame sizes in points, read from the three sprite sheets of one art folder.
class SheetSizes {
public:
    // Nullopt, with the reason in `error`, when a sheet is missing or malformed.
    static std::optional<SheetSizes> load(const std::filesystem::path& artFolder,
                                          float contentScale, std::string* error);
    // An empty size for a frame no sheet has.
    engine::Size of(const std::string& frame) const;

private:
    std::map<std::string, engine::Size> sizes_;
};

// The level map as it first shows after being built with `passed` levels passed.
struct MapLayout {
    // Marker centres in the map, from the map page through the game's own map plan.
    std::vector<engine::Vec2> levelPositions;
    engine::Vec2 fastPassButton;

    // On screen, when the map centres `focus` (the current level after start-up and a fast
    // pass): the view scrolls by min(1366 / 2 - focus y, 0), never below the map's bottom.
    engine::Vec2 markerOnScreen(int level, int focus) const;
};

// Nullopt, with the reason in `error`, when the page has no levels.
std::optional<MapLayout> layOutMap(const std::string& pageText, const Screen& screen,
                                   const SheetSizes& sheets, int passed, std::string* error);

// A point given in a popup's content panel: 620 wide, `panelHeight` high, centred on the
// screen and raised by `lift`.
engine::Vec2 inPopup(const Screen& screen, float panelHeight, engine::Vec2 point, float lift = 0);

// The play scene: a 114-point header with the pause button, a 106-point control bar, and below
// them, above the banner's room, the board fitted into the scroll view and centred in it.
struct PlayLayout {
    engine::Vec2 pauseButton;
    int columns = 0;
    int rows = 0;
    float zoom = 1;
    // The board's bottom-left corner on screen.
    engine::Vec2 boardOrigin;

    // The centre of block `index` (row-major, row 0 at the top).
    engine::Vec2 blockCentre(int index) const;
    float blockPitch() const { return 120 * zoom; }
};

PlayLayout layOutPlay(const Screen& screen, const SheetSizes& sheets, int columns, int rows);

// The control bar's assist buttons from the right edge leftwards, each as wide as its caption
// (the system font at 32 points, as the game measures it) and its button margins; the centre of
// the one at `index` (0: the rightmost).
engine::Vec2 assistButton(const Screen& screen, const std::vector<std::string>& captions,
                          std::size_t index);

}  // namespace vantorelle::e2e
