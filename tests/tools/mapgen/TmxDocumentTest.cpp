// The written document as XML: well formed, the map's attributes, the three groups and the
// tileset that names each decoration gid's frame.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <set>

#include "tests/tools/mapgen/PageFixture.h"
#include "tools/mapgen/TmxWriter.h"

namespace vantorelle::mapgen::test {
namespace {

TEST(TmxDocument, IsWellFormedWithTheGroupsTheMapReads) {
    const PageParams params = shippedParams();
    const MapPage page = generateOrFail(params);
    const std::string text = writeTmx(page);
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(text.c_str())) << text.substr(0, 200);
    const pugi::xml_node map = document.child("map");
    ASSERT_TRUE(map);
    EXPECT_EQ(map.attribute("width").as_int() * map.attribute("tilewidth").as_int(), params.width);
    EXPECT_EQ(map.attribute("height").as_int() * map.attribute("tileheight").as_int(),
              params.pageHeight);

    std::vector<std::string> groups;
    std::set<int> objectIds;
    for (const pugi::xml_node group : map.children("objectgroup")) {
        groups.push_back(group.attribute("name").value());
        for (const pugi::xml_node object : group.children("object")) {
            EXPECT_TRUE(objectIds.insert(object.attribute("id").as_int()).second);
            // y points down from the page's top as the format has it.
            const double y = object.attribute("y").as_double();
            EXPECT_GT(y, kPageOverlap);
            EXPECT_LE(y, params.pageHeight);
        }
    }
    EXPECT_THAT(groups, ::testing::ElementsAre("Level", "Point", "Elements"));
    EXPECT_LT(*objectIds.rbegin(), map.attribute("nextobjectid").as_int());

    // Tile ids count from the tileset's first gid; gid g shows map-decoration-(g - 2).png.
    const pugi::xml_node tileset = map.child("tileset");
    const int firstGid = tileset.attribute("firstgid").as_int();
    for (const pugi::xml_node object :
         map.find_child_by_attribute("objectgroup", "name", "Elements").children("object")) {
        const int gid = object.attribute("gid").as_int();
        const pugi::xml_node tile =
            tileset.find_child_by_attribute("tile", "id", std::to_string(gid - firstGid).c_str());
        ASSERT_TRUE(tile) << gid;
        EXPECT_EQ(std::string(tile.child("image").attribute("source").value()),
                  "map-decoration-" + std::to_string(gid - 2) + ".png");
    }
}

}  // namespace
}  // namespace vantorelle::mapgen::test
