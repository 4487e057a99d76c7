#include "game/map/MapPlan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "engine/tmx/TmxMap.h"

namespace vantorelle {

namespace {

constexpr const char* kLevelGroup = "Level";
constexpr const char* kPointGroup = "Point";
constexpr const char* kElementsGroup = "Elements";
constexpr const char* kPathFrame = "map-level-path.png";
// A page larger than this, or an object further out, is no map page: floats that far out stop
// adding up (the map would never end) and the map would need more sprites than memory holds.
constexpr float kMaxPageExtent = 100000;

float readFloat(const engine::VariantMap& object, const char* key) {
    auto found = object.find(key);
    return found == object.end() ? 0.0f : found->second.asFloat();
}

int readInt(const engine::VariantMap& object, const char* key) {
    auto found = object.find(key);
    return found == object.end() ? 0 : found->second.asInt();
}

struct PageGeometry {
    float step = 0;
    float left = 0;
    float scale = 1;

    // The centre of a sprite of `size` whose bottom-left corner is the object's point.
    engine::Vec2 centre(const engine::VariantMap& object, float pageOffset,
                        const engine::Size& size) const {
        return {left + readFloat(object, "x") * scale + size.width / 2,
                pageOffset + readFloat(object, "y") * scale + size.height / 2};
    }
};

MarkerKind levelKind(int index, int passed) {
    if (index < passed) {
        return MarkerKind::Passed;
    }
    return index == passed ? MarkerKind::Current : MarkerKind::Locked;
}

void planMarkers(const engine::TmxObjectGroup& levels, const PageGeometry& geometry,
                 const MapInput& input, MapPlan& plan) {
    int next = 0;
    float top = 0;
    bool heightSet = false;
    bool done = false;
    // Every page but the last places a level, so this many pages hold them all.
    const int maxPages = std::max(input.levelCount, 0) + 2;
    for (int page = 0; !done && page < maxPages; ++page) {
        const float offset = static_cast<float>(page) * geometry.step;
        const float topBefore = top;
        for (const engine::VariantMap& object : levels.objects) {
            const int index = next;
            MarkerKind kind = MarkerKind::Beyond;
            if (index < input.levelCount) {
                kind = levelKind(index, input.passedCount);
            } else {
                if (!heightSet) {
                    plan.height = top + kMapTopMargin;
                    heightSet = true;
                }
                if (top >= plan.height) {
                    done = true;
                    break;
                }
            }
            const engine::Vec2 centre =
                geometry.centre(object, offset, input.frameSize(markerFrame(kind)));
            plan.markers.push_back({kind, index, centre});
            top = std::max(top, centre.y);
            if (kind != MarkerKind::Beyond) {
                plan.levelPositions.push_back(centre);
                next = index + 1;
            }
        }
        // Unlike a page that merely runs out of markers (the next page carries on), a page that
        // raises nothing would repeat forever.
        if (!done && top <= topBefore) {
            break;
        }
    }
    if (!heightSet) {
        plan.height = plan.markers.empty() ? 0 : top + kMapTopMargin;
    }
}

std::vector<const engine::VariantMap*> sortedByY(const engine::TmxObjectGroup& group) {
    std::vector<const engine::VariantMap*> sorted;
    sorted.reserve(group.objects.size());
    for (const engine::VariantMap& object : group.objects) {
        sorted.push_back(&object);
    }
    std::sort(sorted.begin(), sorted.end(),
              [](const engine::VariantMap* a, const engine::VariantMap* b) {
                  return readFloat(*a, "y") < readFloat(*b, "y");
              });
    return sorted;
}

// Lays `group` page after page until the sprites reach the map's top.
template <typename FrameOf>
void planFill(const engine::TmxObjectGroup& group, const PageGeometry& geometry,
              const MapInput& input, float height, FrameOf frameOf,
              std::vector<PlacedSprite>& out) {
    const std::vector<const engine::VariantMap*> sorted = sortedByY(group);
    float reach = 0;
    // The map's height is bounded, so a page step that still raises the sprites ends in time.
    const double maxPages = std::ceil(double(height) / double(geometry.step)) + 2;
    for (int page = 0; reach < height && page < maxPages; ++page) {
        const float offset = static_cast<float>(page) * geometry.step;
        const float reachBefore = reach;
        for (const engine::VariantMap* object : sorted) {
            if (reach >= height) {
                break;
            }
            std::string frame = frameOf(*object);
            const engine::Size size = input.frameSize(frame);
            const engine::Vec2 centre = geometry.centre(*object, offset, size);
            reach = std::max(reach, centre.y + size.height / 2);
            out.push_back({std::move(frame), centre});
        }
        if (reach <= reachBefore) {
            break;
        }
    }
}

void planBackground(const MapInput& input, MapPlan& plan) {
    if (plan.height <= 0) {
        return;
    }
    // The deepest the view goes: the top of the map by touch, or a level centred by code
    // (which may look past the top). The pieces must reach the view's top edge there.
    float deepest = std::max(plan.height - input.viewHeight, 0.0f);
    for (const engine::Vec2& position : plan.levelPositions) {
        deepest = std::max(deepest, position.y - input.viewHeight / 2);
    }
    const float needed = deepest * kBackgroundRatio + input.viewHeight;
    // Summed in double: a float sum far out stops growing by a piece's height.
    double sum = 0;
    for (int k = 0; sum < needed; ++k) {
        std::string frame = "mbg" + std::to_string(k % 2 + 1) + ".png";
        const engine::Size size = input.frameSize(frame);
        if (size.width <= 0 || size.height <= 0) {
            break;
        }
        const float scale = input.sceneWidth / size.width;
        plan.background.push_back({std::move(frame), scale, static_cast<float>(sum)});
        sum += double(size.height) * double(scale);
    }
}

bool within(float value, float low, float high) {
    return std::isfinite(value) && value >= low && value <= high;
}

// Why the page cannot be laid out, or "" when it can.
std::string pageFault(const engine::Size& page, float scale,
                      std::initializer_list<const engine::TmxObjectGroup*> groups) {
    if (!within(page.width, 0, kMaxPageExtent) || !within(page.height, 0, kMaxPageExtent)) {
        return "a page of " + std::to_string(page.width) + " x " + std::to_string(page.height) +
               " points";
    }
    for (const engine::TmxObjectGroup* group : groups) {
        for (const engine::VariantMap& object : group->objects) {
            const float x = readFloat(object, "x") * scale;
            const float y = readFloat(object, "y") * scale;
            if (!within(x, -kMaxPageExtent, kMaxPageExtent) ||
                !within(y, -kMaxPageExtent, kMaxPageExtent)) {
                return "an object of \"" + group->name + "\" at (" + std::to_string(x) + ", " +
                       std::to_string(y) + ")";
            }
        }
    }
    return {};
}

}  // namespace

const char* markerFrame(MarkerKind kind) {
    switch (kind) {
        case MarkerKind::Passed:
            return "map-level-2.png";
        case MarkerKind::Current:
            return "map-level-3.png";
        case MarkerKind::Locked:
            return "map-level-1.png";
        case MarkerKind::Beyond:
            break;
    }
    return "map-level-4.png";
}

MapPlan planMap(const engine::TmxMap& page, const MapInput& input) {
    MapPlan plan;
    const engine::TmxObjectGroup* levels = page.getObjectGroup(kLevelGroup);
    const engine::TmxObjectGroup* points = page.getObjectGroup(kPointGroup);
    const engine::TmxObjectGroup* elements = page.getObjectGroup(kElementsGroup);
    if (!levels || !points || !elements || !input.frameSize) {
        return plan;
    }
    const engine::Size& tiles = page.getMapSize();
    const engine::Size& tile = page.getTileSize();
    const std::string fault =
        pageFault(engine::Size(tile.width * tiles.width, tile.height * tiles.height),
                  input.contentScale, {levels, points, elements});
    if (!fault.empty()) {
        std::fprintf(stderr, "map: the map page is refused: %s\n", fault.c_str());
        return plan;
    }
    PageGeometry geometry;
    geometry.step = tile.height * tiles.height - kPageOverlap;
    geometry.left = (input.sceneWidth - tile.width * tiles.width) / 2;
    geometry.scale = input.contentScale;
    plan.pageStep = geometry.step;

    planMarkers(*levels, geometry, input, plan);
    planFill(
        *points, geometry, input, plan.height,
        [](const engine::VariantMap&) { return std::string(kPathFrame); }, plan.dots);
    planFill(
        *elements, geometry, input, plan.height,
        [](const engine::VariantMap& object) {
            return "map-decoration-" + std::to_string(readInt(object, "gid") - 2) + ".png";
        },
        plan.decorations);
    planBackground(input, plan);
    return plan;
}

}  // namespace vantorelle
