/*
 * Works out where the full-run test has to tap: level markers and the fast-pass button on the map,
 * points in popups, and the pause button, blocks and assist buttons in play. Picture sizes come
 * first, read by SheetSizes::load() from the sprite sheets and turned from pixels into points,
 * since the map and play layouts build on them. Marker places come from the game's own planMap(),
 * while the other places are rebuilt here from constants that must match the game's screens.
 * Points have their origin at the bottom left with y going up.
 */
#include "tests/host/e2e/FullRunLayout.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <utility>

#include "engine/core/Variant.h"
#include "engine/drawing/SpriteFrameCache.h"
#include "engine/render/TextRasterizer.h"
#include "engine/storage/Plist.h"
#include "engine/tmx/TmxMap.h"
#include "engine/ui/ControlButton.h"
#include "game/map/MapPlan.h"
#include "game/progress/LevelInfo.h"

namespace vantorelle::e2e {

namespace {

// The map's fast-pass button: right edge on the screen's, centre 656 above the middle of a
// 1366-point screen's bottom.
constexpr float kFastPassY = 656;
// The header lies along the top of the screen and the assist bar directly under it; the board gets
// what is left above the banner.
constexpr float kHeaderHeight = 114;
constexpr float kBarHeight = 106;
constexpr float kPauseMargin = 20;
// A block's side before zooming.
constexpr float kBlock = 120;
// The board sits 2 points inside its container, and the fit keeps 4 points of the view free.
constexpr float kBoardInset = 2;
constexpr float kFitMargin = 4;
// The assist buttons' captions and the gap before each, from the bar's right edge.
constexpr float kAssistTextSize = 32;
constexpr float kAssistGap = 10;
// The banner the host keeps room for, in window pixels at the art's scale.
constexpr float kBannerPixels = 100;

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

// Gives up at the first sheet that has no "frames" map, naming it in `error`, which must not be
// null. The sizes are divided by `contentScale`, so a 240-pixel picture at scale 2 counts as 120
// points.
std::optional<SheetSizes> SheetSizes::load(const std::filesystem::path& artFolder,
                                           float contentScale, std::string* error) {
    SheetSizes sheets;
    for (const char* name : {"texture.plist", "texturemap.plist", "texturemapbg.plist"}) {
        const std::optional<engine::VariantMap> sheet =
            engine::Plist::parseDictionary(readFile(artFolder / name));
        const engine::Variant* frames = nullptr;
        if (sheet) {
            const auto found = sheet->find("frames");
            frames = found == sheet->end() ? nullptr : &found->second;
        }
        if (!frames || frames->getType() != engine::Variant::Type::Map) {
            *error = (artFolder / name).string() + " is not a sprite sheet";
            return std::nullopt;
        }
        for (const auto& [frame, fields] : std::as_const(*frames).asMap()) {
            const engine::VariantMap& entry = fields.asMap();
            const auto source = entry.find("sourceSize");
            engine::Vec2 pixels;
            // A frame without a readable size is left out, and of() then answers for it as for an
            // unknown name.
            if (source != entry.end() &&
                engine::parseSheetPoint(source->second.asString(), pixels)) {
                // The sheets share one table, so a frame name found again in a later sheet
                // replaces the earlier size.
                sheets.sizes_[frame] =
                    engine::Size(pixels.x / contentScale, pixels.y / contentScale);
            }
        }
    }
    return sheets;
}

engine::Size SheetSizes::of(const std::string& frame) const {
    const auto found = sizes_.find(frame);
    return found == sizes_.end() ? engine::Size() : found->second;
}

// The map scrolls to bring the focused level to mid-height, but never upwards past its bottom. On
// a 1366-point screen a focus at y 1000 gives 683 - 1000 = -317, so that marker appears at 683; a
// focus at y 300 gives no scroll. Both numbers index levelPositions unchecked and must be in its
// range.
engine::Vec2 MapLayout::markerOnScreen(int level, int focus) const {
    const float scroll =
        std::min(Screen::kHeight / 2 - levelPositions[static_cast<std::size_t>(focus)].y, 0.0f);
    const engine::Vec2& marker = levelPositions[static_cast<std::size_t>(level)];
    return {marker.x, marker.y + scroll};
}

std::optional<MapLayout> layOutMap(const std::string& pageText, const Screen& screen,
                                   const SheetSizes& sheets, int passed, std::string* error) {
    MapInput input;
    input.sceneWidth = screen.width();
    input.viewHeight = Screen::kHeight;
    input.contentScale = screen.contentScale();
    input.levelCount = LevelInfo::kMaxLevel;
    input.passedCount = passed;
    // The callback refers to `sheets`, which outlives the planMap() call below.
    input.frameSize = [&sheets](const std::string& frame) { return sheets.of(frame); };
    const MapPlan plan = planMap(engine::TmxMap::parse(pageText, input.contentScale), input);
    if (plan.levelPositions.empty()) {
        *error = "the map page places no level";
        return std::nullopt;
    }
    MapLayout map;
    map.levelPositions = plan.levelPositions;
    const engine::Size button = sheets.of("map-btn-level.png");
    // The place is the button's centre, so half its width is taken off to put its right edge on
    // the screen's.
    map.fastPassButton = {screen.width() - button.width / 2, kFastPassY};
    return map;
}

// `point` is measured from the lower left corner of a centred panel and `lift` moves the panel up.
// On a 768-point screen the panel's left edge is at (768 - 620) / 2 = 74.
engine::Vec2 inPopup(const Screen& screen, float panelHeight, engine::Vec2 point, float lift) {
    constexpr float kPanelWidth = 620;
    return {(screen.width() - kPanelWidth) / 2 + point.x,
            (Screen::kHeight - panelHeight) / 2 + lift + point.y};
}

// Indexes run row by row from the top while y grows upwards, so the row is turned round. With 4
// columns and 5 rows, index 6 is column 2 and row 3 from the bottom: its centre is 300 right of
// and 420 above the board's origin, times the zoom.
engine::Vec2 PlayLayout::blockCentre(int index) const {
    const int column = index % columns;
    const int rowFromBottom = rows - 1 - index / columns;
    return {boardOrigin.x + zoom * (static_cast<float>(column) * kBlock + kBlock / 2),
            boardOrigin.y + zoom * (static_cast<float>(rowFromBottom) * kBlock + kBlock / 2)};
}

PlayLayout layOutPlay(const Screen& screen, const SheetSizes& sheets, int columns, int rows) {
    PlayLayout play;
    play.columns = columns;
    play.rows = rows;
    const float width = screen.width();
    const engine::Size pause = sheets.of("top-btn-pause.png");
    play.pauseButton = {width - pause.width / 2 - kPauseMargin,
                        Screen::kHeight - kHeaderHeight / 2};

    // Banner pixels times the art's scale give window pixels, and width / frame.width turns those
    // into points: at scale 2, a 1536-pixel frame 768 points wide reserves 100 points.
    const float bottomReserve = kBannerPixels * width * screen.contentScale() / screen.frame.width;
    const float viewHeight = Screen::kHeight - kHeaderHeight - kBarHeight - bottomReserve;
    const engine::Size container(static_cast<float>(columns) * kBlock + 2 * kBoardInset,
                                 static_cast<float>(rows) * kBlock + 2 * kBoardInset);
    // The tighter axis decides, and a small board is never enlarged. Seven columns make a
    // container of 844 points, so a width of 768 allows at most 764 / 844, about 0.905.
    play.zoom = std::min({1.0f, (width - kFitMargin) / container.width,
                          (viewHeight - kFitMargin) / container.height});
    // Smaller than the view on an axis, the container is centred on it.
    play.boardOrigin = {
        (width - container.width * play.zoom) / 2 + kBoardInset * play.zoom,
        bottomReserve + (viewHeight - container.height * play.zoom) / 2 + kBoardInset * play.zoom};
    return play;
}

// Walks from the right edge to the left, because each button's place depends on the widths of
// those before it. An index past the end gives the last button's centre, and with no captions x is
// the screen's right edge.
engine::Vec2 assistButton(const Screen& screen, const std::vector<std::string>& captions,
                          std::size_t index) {
    const float scale = screen.contentScale();
    float x = screen.width();
    float centre = x;
    for (std::size_t i = 0; i <= index && i < captions.size(); ++i) {
        engine::TextStyle style;
        style.fontName = "HelveticaNeue-Light";
        // The text is measured at its size in art pixels and divided back into points, so the
        // width includes the rasterizer's rounding at that scale.
        style.fontSize = kAssistTextSize * scale;
        const float text = float(engine::rasterizeText(captions[i], style).getWidth()) / scale;
        const float width = text + 2 * engine::ControlButton::kDefaultHorizontalMargin;
        x -= kAssistGap;
        centre = x - width / 2;
        x -= width;
    }
    // The middle of the bar under the header: on a 1366-point screen, 1366 - 114 - 53 = 1199.
    return {centre, Screen::kHeight - kHeaderHeight - kBarHeight / 2};
}

}  // namespace vantorelle::e2e
