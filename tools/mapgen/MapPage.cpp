#include "tools/mapgen/MapPage.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/mapgen/Random.h"

namespace vantorelle::mapgen {
namespace {

// Along the path, the step used to search for the first dot position clear of a marker and
// to sample the path for decorations: well under a dot's half size.
constexpr double kSearchStep = 0.5;
constexpr double kSampleStep = 3;

// Brings a bottom edge into [0, step): the same sprite one page further down or up.
double wrapBottom(double y, double step) {
    return y - std::floor(y / step) * step;
}

bool levelsClear(const MapPage& page, std::string& error) {
    const double step = page.params.pageStep();
    for (std::size_t i = 0; i < page.levels.size(); ++i) {
        const Box a = levelKeepOut(page.levelCentre(i), page.sizes);
        if (a.left < 0 || a.right > page.params.width) {
            error = "level object " + std::to_string(i + 1) +
                    " sticks out of the page's side: narrow path_left .. path_right";
            return false;
        }
        for (std::size_t j = i + 1; j < page.levels.size(); ++j) {
            if (overlapsRepeated(a, levelKeepOut(page.levelCentre(j), page.sizes), step)) {
                error = "level objects " + std::to_string(i + 1) + " and " + std::to_string(j + 1) +
                        " crowd each other (markers and avatar stacks): raise page_height or "
                        "lower levels_per_page or windings";
                return false;
            }
        }
    }
    return true;
}

// The map scene stops adding markers past the last level only once one reaches 320 points
// above it, and never moves to another page for them: the page itself must hold them.
bool marginFits(const MapPage& page, std::string& error) {
    const int perPage = page.params.levelsPerPage;
    const auto last = static_cast<std::size_t>((page.params.levelCount - 1) % perPage);
    const double needed = page.levelCentre(last).y + kTopMargin;
    const double reached = page.levelCentre(page.levels.size() - 1).y;
    if (reached < needed) {
        error = "the last level (" + std::to_string(page.params.levelCount) +
                ") falls on level object " + std::to_string(last + 1) + " of " +
                std::to_string(perPage) + ", and the objects above it reach " +
                std::to_string(static_cast<int>(reached - needed + kTopMargin)) +
                " of the 320 points the map needs above it: change levels_per_page";
        return false;
    }
    return true;
}

// Dots from the edge of one marker to the edge of the next, the ends clear of both markers
// by dot_gap, spaced evenly.
bool placeDots(const WindingPath& path, const std::vector<double>& levelArcs, MapPage& page,
               std::string& error) {
    const PageParams& params = page.params;
    const FrameSizes& sizes = page.sizes;
    const double step = params.pageStep();
    const double spacing = path.length() / params.levelsPerPage;
    const auto dotBox = [&](double s) {
        return Box::centred(path.pointAt(s), sizes.dot.width, sizes.dot.height);
    };
    for (std::size_t i = 0; i < levelArcs.size(); ++i) {
        const double from = levelArcs[i];
        const double to = from + spacing;  // the next level, on the next page after the last
        const Box here = Box::centred(path.pointAt(from), sizes.marker.width, sizes.marker.height)
                             .inflated(params.dotGap);
        const Box next = Box::centred(path.pointAt(to), sizes.marker.width, sizes.marker.height)
                             .inflated(params.dotGap);
        double first = from;
        while (first < to && dotBox(first).overlaps(here)) {
            first += kSearchStep;
        }
        double last = to;
        while (last > from && dotBox(last).overlaps(next)) {
            last -= kSearchStep;
        }
        if (last < first || dotBox(first).overlaps(next) || dotBox(last).overlaps(here)) {
            error = "no room for path dots between level objects " + std::to_string(i + 1) +
                    " and " + std::to_string(i + 2) + ": lower levels_per_page or dot_gap";
            return false;
        }
        const int count =
            std::max(1, static_cast<int>(std::lround((last - first) / params.dotSpacing)) + 1);
        for (int k = 0; k < count; ++k) {
            const double s =
                count == 1 ? (first + last) / 2 : first + (last - first) * k / (count - 1);
            const Point centre = path.pointAt(s);
            page.dots.push_back({std::round(centre.x - sizes.dot.width / 2),
                                 wrapBottom(std::round(centre.y - sizes.dot.height / 2), step)});
        }
    }
    std::sort(page.dots.begin(), page.dots.end(),
              [](const Point& a, const Point& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    return true;
}

bool placeDecorations(const WindingPath& path, Random& random, MapPage& page, std::string& error) {
    const PageParams& params = page.params;
    const FrameSizes& sizes = page.sizes;
    const double step = params.pageStep();
    // The path as close points: a decoration keeps the dot's half size plus the clearance
    // from every one of them, on this page and the pages next to it.
    std::vector<Point> samples;
    for (double s = 0; s < path.length(); s += kSampleStep) {
        samples.push_back(path.pointAt(s));
    }
    const double pathReach = std::max(sizes.dot.width, sizes.dot.height) / 2 + params.clearance;
    std::vector<Box> levelBoxes;
    for (std::size_t i = 0; i < page.levels.size(); ++i) {
        levelBoxes.push_back(levelKeepOut(page.levelCentre(i), sizes).inflated(params.clearance));
    }
    const auto clear = [&](const Box& box) {
        const Box nearPath = box.inflated(pathReach);
        for (const Point& p : samples) {
            for (const double shift : {-step, 0.0, step}) {
                if (nearPath.contains({p.x, p.y + shift})) {
                    return false;
                }
            }
        }
        for (const Box& level : levelBoxes) {
            if (overlapsRepeated(box, level, step)) {
                return false;
            }
        }
        for (const Decoration& other : page.decorations) {
            if (overlapsRepeated(box, other.box().inflated(params.clearance), step)) {
                return false;
            }
        }
        return true;
    };
    for (int placed = 0; placed < params.decorations; ++placed) {
        bool done = false;
        for (int attempt = 0; attempt < params.attempts && !done; ++attempt) {
            const int frame = random.below(params.decorationFrames);
            const Size size = sizes.decorations[frame];
            const double room = params.width - 2 * params.edgeMargin - size.width;
            const double x = std::round(params.edgeMargin + random.unit() * room);
            const double y = std::floor(random.unit() * step);
            if (room < 0) {
                continue;
            }
            const Decoration candidate{kFirstDecorationGid + frame, {x, y}, size};
            if (clear(candidate.box())) {
                page.decorations.push_back(candidate);
                done = true;
            }
        }
        if (!done) {
            error = "placed only " + std::to_string(placed) + " of " +
                    std::to_string(params.decorations) +
                    " decorations clear of the path and markers: lower decorations or clearance";
            return false;
        }
    }
    std::stable_sort(
        page.decorations.begin(), page.decorations.end(),
        [](const Decoration& a, const Decoration& b) { return a.corner.y < b.corner.y; });
    return true;
}

}  // namespace

Box levelKeepOut(Point centre, const FrameSizes& sizes) {
    const double halfWidth = std::max(sizes.marker.width, sizes.avatar.width) / 2;
    const double top =
        std::max(centre.y + sizes.marker.height / 2, centre.y + sizes.avatar.height * 1.5);
    return {centre.x - halfWidth, centre.y - sizes.marker.height / 2, centre.x + halfWidth, top};
}

std::optional<MapPage> generatePage(const PageParams& params, const FrameSizes& sizes,
                                    std::string& error) {
    if (std::string reason = checkParams(params); !reason.empty()) {
        error = reason;
        return std::nullopt;
    }
    if (static_cast<int>(sizes.decorations.size()) < params.decorationFrames) {
        error = "sizes are known for fewer decoration frames than decoration_frames";
        return std::nullopt;
    }
    MapPage page;
    page.params = params;
    page.sizes = sizes;
    Random random(params.seed);
    // The seed picks the phases of the path's two swings and, below, the decorations.
    page.shape = {params.pageStep(),
                  params.pathLeft,
                  params.pathRight,
                  params.windings,
                  params.wobble,
                  random.unit() * 2 * std::numbers::pi,
                  random.unit() * 2 * std::numbers::pi};
    const WindingPath path(page.shape);

    // Levels evenly spaced along one period of the path, the first at first_level_y.
    const double spacing = path.length() / params.levelsPerPage;
    // The last level must come before the path's period ends, one spacing below the next
    // page's first level: so the first one sits at most one spacing along the path.
    const double firstArc = std::min(path.arcAtY(params.firstLevelY), spacing * 0.999);
    std::vector<double> levelArcs;
    for (int i = 0; i < params.levelsPerPage; ++i) {
        levelArcs.push_back(firstArc + spacing * i);
        const Point centre = path.pointAt(levelArcs.back());
        page.levels.push_back({std::round(centre.x - sizes.marker.width / 2),
                               std::round(centre.y - sizes.marker.height / 2)});
    }
    if (page.levels.front().y < 0) {
        error = "first_level_y puts the first marker below the page's bottom";
        return std::nullopt;
    }
    if (!levelsClear(page, error) || !marginFits(page, error) ||
        !placeDots(path, levelArcs, page, error) || !placeDecorations(path, random, page, error)) {
        return std::nullopt;
    }
    return page;
}

}  // namespace vantorelle::mapgen
