/*
 * Builds the page's TMX text in a pugixml document and returns it as a string; nothing here
 * touches the disk. A Writer appends the map element, the tileset and then three object groups,
 * drawing ids from two counters that run through the whole document. The root's "next id"
 * attributes can be filled in only after every group and object has taken its id. Coordinates turn
 * from bottom-up to top-down in one place, the helper that appends an object.
 */
#include "tools/mapgen/TmxWriter.h"

#include <algorithm>
#include <pugixml.hpp>
#include <sstream>

namespace vantorelle::mapgen {
namespace {

// Whole points are written as whole numbers; the writer keeps sizes exact too.
std::string number(double value) {
    // The classic locale keeps the decimal mark a dot and adds no digit grouping, whatever the
    // global locale is. Default stream formatting gives up to six significant digits: 170.0
    // becomes "170" and 1234.567 becomes "1234.57".
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

// Good for one write() call: the document and the id counters are members, so a second call would
// append a second map element and continue the ids. The page is held by reference and must outlive
// the Writer.
class Writer {
public:
    explicit Writer(const MapPage& page) : page_(page) {}

    std::string write() {
        const PageParams& params = page_.params;
        pugi::xml_node map = document_.append_child("map");
        map.append_attribute("version") = "1.10";
        map.append_attribute("orientation") = "orthogonal";
        map.append_attribute("renderorder") = "right-down";
        // TMX gives the map size in tiles. With the defaults, 768 / 32 = 24 and 3488 / 32 = 109;
        // the division is integral, so a page that is not whole tiles would lose its remainder.
        map.append_attribute("width") = params.width / params.tileWidth;
        map.append_attribute("height") = params.pageHeight / params.tileHeight;
        map.append_attribute("tilewidth") = params.tileWidth;
        map.append_attribute("tileheight") = params.tileHeight;
        map.append_attribute("infinite") = 0;
        // Both attributes are created now to fix their place on the map element and get their
        // values at the end.
        pugi::xml_attribute nextLayer = map.append_attribute("nextlayerid");
        pugi::xml_attribute nextObject = map.append_attribute("nextobjectid");
        writeTileset(map);

        pugi::xml_node levels = group(map, "Level");
        for (std::size_t i = 0; i < page_.levels.size(); ++i) {
            // pugixml copies the string into the document, so the temporary may die at the end of
            // the statement.
            object(levels, page_.levels[i]).append_attribute("name") =
                ("level " + std::to_string(i + 1)).c_str();
        }
        pugi::xml_node dots = group(map, "Point");
        for (const Point& dot : page_.dots) {
            object(dots, dot);
        }
        pugi::xml_node elements = group(map, "Elements");
        for (const Decoration& decoration : page_.decorations) {
            pugi::xml_node node = object(elements, decoration.corner);
            node.append_attribute("gid") = decoration.gid;
            node.append_attribute("width") = number(decoration.size.width).c_str();
            node.append_attribute("height") = number(decoration.size.height).c_str();
        }
        // The counters now stand one past the last id used; three groups give a next layer id of
        // 4.
        nextLayer = nextLayerId_;
        nextObject = nextObjectId_;

        std::ostringstream out;
        document_.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
        return out.str();
    }

private:
    // gids 1 .. first decoration gid - 1 are unused; the tiles of the decoration gids are the
    // frames the map scene shows for them.
    void writeTileset(pugi::xml_node map) {
        const FrameSizes& sizes = page_.sizes;
        double tileWidth = 0;
        double tileHeight = 0;
        // The tileset's tile size is the largest width and the largest height over all frames,
        // which may come from different frames.
        for (const Size& size : sizes.decorations) {
            tileWidth = std::max(tileWidth, size.width);
            tileHeight = std::max(tileHeight, size.height);
        }
        const int frames = page_.params.decorationFrames;
        pugi::xml_node tileset = map.append_child("tileset");
        tileset.append_attribute("firstgid") = 1;
        tileset.append_attribute("name") = "decorations";
        tileset.append_attribute("tilewidth") = number(tileWidth).c_str();
        tileset.append_attribute("tileheight") = number(tileHeight).c_str();
        tileset.append_attribute("tilecount") = frames;
        // Zero columns marks a collection of separate images rather than one sheet cut into a
        // grid.
        tileset.append_attribute("columns") = 0;
        pugi::xml_node grid = tileset.append_child("grid");
        grid.append_attribute("orientation") = "orthogonal";
        grid.append_attribute("width") = 1;
        grid.append_attribute("height") = 1;
        for (int frame = 1; frame <= frames; ++frame) {
            pugi::xml_node tile = tileset.append_child("tile");
            // A gid is the tileset's firstgid plus the tile id. With firstgid 1, frame 1 needs the
            // id kFirstDecorationGid - 1 to end up at kFirstDecorationGid, and each later frame
            // adds one. `sizes.decorations` must hold at least `frames` entries, as the frame
            // number indexes it below.
            tile.append_attribute("id") = kFirstDecorationGid + frame - 2;
            pugi::xml_node image = tile.append_child("image");
            image.append_attribute("width") = number(sizes.decorations[frame - 1].width).c_str();
            image.append_attribute("height") = number(sizes.decorations[frame - 1].height).c_str();
            image.append_attribute("source") =
                ("map-decoration-" + std::to_string(frame) + ".png").c_str();
        }
    }

    pugi::xml_node group(pugi::xml_node map, const char* name) {
        pugi::xml_node node = map.append_child("objectgroup");
        node.append_attribute("id") = nextLayerId_++;
        node.append_attribute("name") = name;
        return node;
    }

    pugi::xml_node object(pugi::xml_node group, Point corner) {
        pugi::xml_node node = group.append_child("object");
        // Object ids continue across the groups, so they are unique within the whole map.
        node.append_attribute("id") = nextObjectId_++;
        node.append_attribute("x") = number(corner.x).c_str();
        // For a page 3488 high, a corner at 100 is written as 3388. Levels and dots get just this
        // position; the caller adds gid and size for decorations.
        node.append_attribute("y") = number(page_.params.pageHeight - corner.y).c_str();
        return node;
    }

    const MapPage& page_;
    pugi::xml_document document_;
    int nextLayerId_ = 1;
    int nextObjectId_ = 1;
};

}  // namespace

std::string writeTmx(const MapPage& page) {
    return Writer(page).write();
}

}  // namespace vantorelle::mapgen
