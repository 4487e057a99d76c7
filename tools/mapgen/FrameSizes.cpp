/*
 * Collects frame sizes by reading only the root element of each SVG. readFrameSizes builds the
 * file names and calls readSvgSize for each, which checks both lengths with parseLength. The first
 * missing or unusable marker or decoration ends the whole read, so a caller never gets a partly
 * filled set.
 */
#include "tools/mapgen/FrameSizes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <pugixml.hpp>
#include <system_error>

namespace vantorelle::mapgen {
namespace {

// "120" or "120px" (user units are points in our art); percentages and other units are refused.
bool parseLength(const char* text, double& value) {
    const char* end = text + std::strlen(text);
    if (end - text >= 2 && std::strcmp(end - 2, "px") == 0) {
        end -= 2;
    }
    // The number must reach exactly to the end: "120px" is cut to "120" and passes, while "120%"
    // and "120 px" leave characters over. from_chars also accepts "inf" and "nan", hence the
    // isfinite test.
    const auto [ptr, error] = std::from_chars(text, end, value);
    return error == std::errc() && ptr == end && text != end && std::isfinite(value) && value > 0;
}

}  // namespace

std::optional<Size> readSvgSize(const std::string& path, std::string& error) {
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_file(path.c_str());
    if (!parsed) {
        error = path + ": " + parsed.description();
        return std::nullopt;
    }
    const pugi::xml_node root = document.document_element();
    Size size;
    // pugixml gives an empty string for a missing attribute, which parseLength refuses.
    if (std::strcmp(root.name(), "svg") != 0 ||
        !parseLength(root.attribute("width").value(), size.width) ||
        !parseLength(root.attribute("height").value(), size.height)) {
        error = path + ": the <svg> root needs positive width and height in points";
        return std::nullopt;
    }
    return size;
}

std::optional<FrameSizes> readFrameSizes(const std::string& artDirectory, int decorationFrames,
                                         std::string& error) {
    const auto read = [&](const std::string& name) {
        return readSvgSize(artDirectory + "/" + name + ".svg", error);
    };
    FrameSizes sizes;
    for (int kind = 1; kind <= 4; ++kind) {
        const auto marker = read("map-level-" + std::to_string(kind));
        if (!marker) {
            return std::nullopt;
        }
        // Width and height grow separately, so the result may match no single file: 80 x 90 and
        // 100 x 70 give 100 x 90.
        sizes.marker.width = std::max(sizes.marker.width, marker->width);
        sizes.marker.height = std::max(sizes.marker.height, marker->height);
    }
    // Both are read before the check, so if both fail the avatar's reason is the one kept.
    const auto dot = read("map-level-path");
    const auto avatar = read("photo-player-bg");
    if (!dot || !avatar) {
        return std::nullopt;
    }
    sizes.dot = *dot;
    sizes.avatar = *avatar;
    // File numbers start at 1 and the list at 0, so frame 1 lands in decorations[0].
    for (int frame = 1; frame <= decorationFrames; ++frame) {
        const auto decoration = read("map-decoration-" + std::to_string(frame));
        if (!decoration) {
            return std::nullopt;
        }
        sizes.decorations.push_back(*decoration);
    }
    return sizes;
}

}  // namespace vantorelle::mapgen
