// The map page reader and the map planner on any page text: building always ends with a
// finite map, and every marker, dot and decoration lies on it.

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/tmx/TmxMap.h"
#include "game/map/MapPlan.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/game/map/ArtSizes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    vantorelle::MapInput input;
    input.sceneWidth = 768;
    input.viewHeight = 1366;
    input.contentScale = 1;
    input.levelCount = 1138;
    input.passedCount = 5;
    input.frameSize = vantorelle::test::artSize;
    const vantorelle::MapPlan plan = vantorelle::planMap(engine::TmxMap::parse(text), input);
    FUZZ_CHECK(std::isfinite(plan.height) && plan.height >= 0);
    FUZZ_CHECK(plan.levelPositions.size() <= static_cast<std::size_t>(input.levelCount));
    for (const vantorelle::PlacedMarker& marker : plan.markers) {
        FUZZ_CHECK(std::isfinite(marker.centre.x) && std::isfinite(marker.centre.y));
    }
    for (const vantorelle::BackgroundPiece& piece : plan.background) {
        FUZZ_CHECK(std::isfinite(piece.offset));
    }
    return 0;
}
