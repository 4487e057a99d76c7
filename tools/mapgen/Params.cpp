/*
 * Turns "name = value" text into page parameters. parseParams cuts the text into lines and drops
 * comments, then applyLine finds the name in kFields, checks the value against that row and stores
 * it through the row's setter. A name the text leaves out keeps the default from PageParams.
 * Conditions that tie several parameters together wait for checkParams, after the last line. The
 * inner steps return a reason, empty for success, and parseParams passes it on as the error.
 */
#include "tools/mapgen/Params.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace vantorelle::mapgen {
namespace {

// One row per parameter: its name in the file, where it goes and its allowed range.
struct Field {
    const char* name;
    // Both bounds are themselves allowed.
    double low;
    double high;
    bool whole;
    // A plain function pointer is enough because the lambdas in the table capture nothing. It does
    // no checking, so applyLine must test the range and wholeness first.
    void (*set)(PageParams&, double);
};

#define MAPGEN_FIELD(name, member, low, high, whole)                                       \
    Field {                                                                                \
        name, low, high, whole,                                                            \
            [](PageParams& p, double v) { p.member = static_cast<decltype(p.member)>(v); } \
    }

// The tile sizes start at 1, so a value set from text cannot make checkParams divide by zero. seed
// is not listed, since applyLine handles it apart.
const Field kFields[] = {
    MAPGEN_FIELD("width", width, 64, 4096, true),
    MAPGEN_FIELD("tile_width", tileWidth, 1, 512, true),
    MAPGEN_FIELD("tile_height", tileHeight, 1, 512, true),
    MAPGEN_FIELD("page_height", pageHeight, 400, 100000, true),
    MAPGEN_FIELD("levels_per_page", levelsPerPage, 1, 1000, true),
    MAPGEN_FIELD("level_count", levelCount, 1, 100000, true),
    MAPGEN_FIELD("first_level_y", firstLevelY, 0, 100000, false),
    MAPGEN_FIELD("path_left", pathLeft, 0, 4096, false),
    MAPGEN_FIELD("path_right", pathRight, 0, 4096, false),
    MAPGEN_FIELD("windings", windings, 0, 50, true),
    MAPGEN_FIELD("wobble", wobble, 0, 1, false),
    MAPGEN_FIELD("dot_spacing", dotSpacing, 4, 1000, false),
    MAPGEN_FIELD("dot_gap", dotGap, 0, 100, false),
    MAPGEN_FIELD("decorations", decorations, 0, 1000, true),
    MAPGEN_FIELD("decoration_frames", decorationFrames, 1, 64, true),
    MAPGEN_FIELD("clearance", clearance, 0, 200, false),
    MAPGEN_FIELD("edge_margin", edgeMargin, 0, 200, false),
    MAPGEN_FIELD("attempts", attempts, 1, 1000000, true),
};

#undef MAPGEN_FIELD

std::string_view trim(std::string_view text) {
    // "\r" is in the set so that files with "\r\n" line ends read the same; "\n" is already gone
    // by then.
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

bool parseNumber(std::string_view text, double& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    // Trailing characters such as in "12abc" are refused. A "nan" has to be stopped here, because
    // it would slip through both range comparisons in applyLine.
    return error == std::errc() && ptr == end && std::isfinite(value);
}

bool parseSeed(std::string_view text, std::uint64_t& value) {
    const char* end = text.data() + text.size();
    // Read straight into 64 bits, since a double holds whole numbers exactly only up to 2^53 and
    // would change large seeds. A minus sign or an overflowing value is an error.
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && ptr == end && !text.empty();
}

// Applies one "name = value" line; empty on success.
std::string applyLine(std::string_view line, PageParams& params) {
    // Only the first '=' splits the line; a second one stays in the value, which then fails to
    // parse.
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) {
        return "expected 'name = value'";
    }
    const std::string_view name = trim(line.substr(0, equals));
    const std::string_view value = trim(line.substr(equals + 1));
    if (name == "seed") {
        if (!parseSeed(value, params.seed)) {
            return "seed must be a whole number from 0 to 18446744073709551615";
        }
        return {};
    }
    for (const Field& field : kFields) {
        if (name != field.name) {
            continue;
        }
        double number = 0;
        if (!parseNumber(value, number)) {
            return std::string(name) + ": '" + std::string(value) + "' is not a number";
        }
        // With levels_per_page, 2.5 differs from its floor 2 and is refused, while "1e3" reads as
        // 1000 and passes.
        if ((field.whole && number != std::floor(number)) || number < field.low ||
            number > field.high) {
            // The cast to a whole number keeps std::to_string from printing 4096 as "4096.000000".
            return std::string(name) + " must be a " + (field.whole ? "whole " : "") +
                   "number from " + std::to_string(static_cast<long long>(field.low)) + " to " +
                   std::to_string(static_cast<long long>(field.high));
        }
        // A name given twice is simply set again, so the last line wins.
        field.set(params, number);
        return {};
    }
    return "unknown name '" + std::string(name) + "'";
}

}  // namespace

std::optional<PageParams> parseParams(std::string_view text, std::string& error) {
    PageParams params;
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        // Counted before blank and comment lines are skipped, so the number in an error matches
        // the file.
        ++lineNumber;
        const auto newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        // Without a newline the rest of the text was the last line, and the empty view ends the
        // loop.
        text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
        line = trim(line.substr(0, line.find('#')));
        if (line.empty()) {
            continue;
        }
        if (std::string reason = applyLine(line, params); !reason.empty()) {
            error = "line " + std::to_string(lineNumber) + ": " + reason;
            return std::nullopt;
        }
    }
    // Lines may come in any order, so path_left, for example, can only be compared with path_right
    // once all are applied.
    if (std::string reason = checkParams(params); !reason.empty()) {
        error = reason;
        return std::nullopt;
    }
    return params;
}

// Gives the first broken condition, or an empty string. generatePage calls it too, for parameters
// that may not come from parseParams. Single ranges are not tested here, and both tile sizes must
// be nonzero for the remainders.
std::string checkParams(const PageParams& params) {
    if (params.width % params.tileWidth != 0) {
        return "width must be a whole number of tiles (tile_width)";
    }
    if (params.pageHeight % params.tileHeight != 0) {
        return "page_height must be a whole number of tiles (tile_height)";
    }
    if (params.pathLeft >= params.pathRight || params.pathRight > params.width) {
        return "path_left must be below path_right, and path_right within the width";
    }
    // generatePage looks this height up on a path whose period is one page step, so it has to lie
    // below that step.
    if (params.firstLevelY >= params.pageStep()) {
        return "first_level_y must be below page_height - 200";
    }
    return {};
}

}  // namespace vantorelle::mapgen
