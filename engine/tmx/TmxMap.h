#pragma once

// TmxMap: a map page read from a TMX document (the Tiled editor's XML map format).
//   - the map: size in tiles, tile size, the map's own <properties>
//   - object groups, in document order (also those inside <group> elements), by name
//
// Units: the document is authored in points with y pointing down. Each object's "x" and "y"
// are its point as written in the document, with y flipped to an origin at the page's
// bottom-left (page height = map height in tiles times tile height), both then divided by the
// content scale factor given to parse; so placing an object at x times that factor gives the
// same points at every scale. No other value is converted: the tile size, "width", "height"
// and every other attribute are reported as written.
//
// A document that does not parse, or has no <map> root, gives an empty map: no groups, size 0.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Variant.h"

namespace engine {

struct TmxObjectGroup {
    std::string name;
    // The group's <properties>.
    VariantMap properties;
    // One map per object, in document order: "x" and "y" (floats, see above); the object's
    // other attributes, numbers as int or float and the rest as strings ("id", "name", "type",
    // "width", "height", "rotation", "visible"); "gid" as an int with the flip bits cleared,
    // plus "flipX", "flipY", "flipDiagonal" (true) when the gid carried them; then its
    // <properties>, typed by their "type" attribute, which never replace an attribute.
    std::vector<VariantMap> objects;
};

class TmxMap {
public:
    // A content scale factor that is not a positive finite number counts as 1.
    static TmxMap parse(std::string_view document, float contentScaleFactor = 1);

    // True when the document parsed and had a <map> root.
    bool isValid() const { return valid_; }
    // Width and height in tiles.
    const Size& getMapSize() const { return mapSize_; }
    // Width and height of one tile, as written.
    const Size& getTileSize() const { return tileSize_; }
    const VariantMap& getProperties() const { return properties_; }

    const std::vector<TmxObjectGroup>& getObjectGroups() const { return groups_; }
    // The first group of that name, or null.
    const TmxObjectGroup* getObjectGroup(std::string_view name) const;

private:
    bool valid_ = false;
    Size mapSize_;
    Size tileSize_;
    VariantMap properties_;
    std::vector<TmxObjectGroup> groups_;

    friend class TmxReader;
};

}  // namespace engine
