#pragma once

// The map art's frame sizes, as the map scene sees them, for planning maps without the atlas.

#include <string>

#include "engine/core/Geometry.h"

namespace vantorelle::test {

inline engine::Size artSize(const std::string& frame) {
    if (frame.starts_with("map-level-path")) {
        return {14, 14};
    }
    if (frame.starts_with("map-level-")) {
        return {76, 76};
    }
    if (frame.starts_with("mbg")) {
        return {768, 1664};
    }
    if (frame.starts_with("map-decoration-")) {
        return {100, 50};
    }
    return {};
}

}  // namespace vantorelle::test
