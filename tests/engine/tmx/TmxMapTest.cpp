/*
 * Checks TmxMap::parse, which turns map XML into sizes, properties and object groups whose objects
 * are VariantMaps. Several tests read kPage, a page with a nested group, typed properties and a
 * flipped tile, and compare entries with values worked out by hand. Object y is turned over using
 * the page height, and positions are divided by the content scale factor, while sizes stay as
 * written. Malformed input gives a map whose isValid() is false and which holds no groups.
 */
#include "engine/tmx/TmxMap.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using engine::Size;
using engine::TmxMap;
using engine::Variant;

namespace {

// A page of 12 x 20 tiles of 64 x 64 points: 1280 points high.
const std::string kPage = R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.10" orientation="orthogonal" width="12" height="20" tilewidth="64"
     tileheight="64" nextobjectid="9">
 <properties>
  <property name="theme" value="spring"/>
 </properties>
 <tileset firstgid="1" source="decorations.tsx"/>
 <layer id="1" name="ground" width="12" height="20"><data encoding="csv">0,0</data></layer>
 <objectgroup id="2" name="Level">
  <properties><property name="kind" value="markers"/></properties>
  <object id="1" x="100" y="1180"/>
  <object id="2" x="300.5" y="1000.25" width="80" height="80"/>
 </objectgroup>
 <objectgroup id="3" name="Point">
  <object id="3" x="10" y="20"/>
 </objectgroup>
 <group id="6" name="dressing">
  <objectgroup id="4" name="Elements">
   <object id="4" name="tree" type="deco" gid="7" x="64" y="640" width="32" height="48"
           rotation="0" visible="1">
    <properties>
     <property name="sway" type="float" value="0.5"/>
     <property name="count" type="int" value="3"/>
     <property name="lit" type="bool" value="true"/>
     <property name="x" type="int" value="999"/>
     <property name="note">two
lines</property>
    </properties>
   </object>
   <object id="5" gid="3221225476" x="0" y="0"/>
  </objectgroup>
 </group>
</map>
)";

// asFloat() makes the comparison independent of whether an entry was stored as an integer or as a
// real.
float number(const engine::VariantMap& object, const std::string& key) {
    return object.at(key).asFloat();
}

}  // namespace

TEST(TmxMap, ReadsMapGeometryGroupsAndObjects) {
    const TmxMap map = TmxMap::parse(kPage);
    ASSERT_TRUE(map.isValid());
    EXPECT_EQ(map.getMapSize(), Size(12, 20));
    EXPECT_EQ(map.getTileSize(), Size(64, 64));
    EXPECT_EQ(map.getProperties().at("theme"), Variant("spring"));

    ASSERT_EQ(map.getObjectGroups().size(), 3u);
    EXPECT_EQ(map.getObjectGroups()[0].name, "Level");
    EXPECT_EQ(map.getObjectGroups()[2].name, "Elements");  // found inside <group>
    EXPECT_EQ(map.getObjectGroup("Missing"), nullptr);

    const auto* level = map.getObjectGroup("Level");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->properties.at("kind"), Variant("markers"));
    ASSERT_EQ(level->objects.size(), 2u);
    // y flipped against the page height 20 * 64 = 1280; document order kept.
    EXPECT_FLOAT_EQ(number(level->objects[0], "x"), 100);
    EXPECT_FLOAT_EQ(number(level->objects[0], "y"), 100);
    EXPECT_FLOAT_EQ(number(level->objects[1], "x"), 300.5f);
    // 1280 - 1000.25 = 279.75; the object's own height of 80 is not subtracted.
    EXPECT_FLOAT_EQ(number(level->objects[1], "y"), 279.75f);
    EXPECT_EQ(level->objects[1].at("width"), Variant(80));
    EXPECT_EQ(level->objects[1].at("id"), Variant(2));
}

TEST(TmxMap, ObjectAttributesAndTypedPropertiesBecomeEntries) {
    const TmxMap map = TmxMap::parse(kPage);
    const auto* elements = map.getObjectGroup("Elements");
    ASSERT_NE(elements, nullptr);
    ASSERT_EQ(elements->objects.size(), 2u);
    const auto& tree = elements->objects[0];
    EXPECT_EQ(tree.at("gid"), Variant(7));
    EXPECT_EQ(tree.at("name"), Variant("tree"));
    EXPECT_EQ(tree.at("type"), Variant("deco"));
    EXPECT_EQ(tree.at("height"), Variant(48));
    // The type attribute picks the kind: 0.5 becomes a float, 3 an integer and true a boolean. The
    // note property has no value attribute, so its element text is used.
    EXPECT_EQ(tree.at("sway"), Variant(0.5f));
    EXPECT_EQ(tree.at("count"), Variant(3));
    EXPECT_EQ(tree.at("lit"), Variant(true));
    EXPECT_EQ(tree.at("note"), Variant("two\nlines"));
    // A property never replaces the position.
    EXPECT_FLOAT_EQ(number(tree, "x"), 64);
    EXPECT_FLOAT_EQ(number(tree, "y"), 640);
    // A flip entry exists only when its bit is set; there is no false entry to read.
    EXPECT_EQ(tree.count("flipX"), 0u);

    // 3221225476 = flip x and flip y over gid 4.
    const auto& flipped = elements->objects[1];
    // Bit 31 is flip x and bit 30 is flip y: 3221225476 - 2147483648 - 1073741824 = 4. The flags
    // must be cleared, or the gid would be a wrong tile number.
    EXPECT_EQ(flipped.at("gid"), Variant(4));
    EXPECT_EQ(flipped.at("flipX"), Variant(true));
    EXPECT_EQ(flipped.at("flipY"), Variant(true));
    EXPECT_EQ(flipped.count("flipDiagonal"), 0u);
    EXPECT_FLOAT_EQ(number(flipped, "y"), 1280);
}

// Placing an object at x * factor must land on the same points whatever the art scale.
TEST(TmxMap, PositionsAreDividedByTheContentScaleFactor) {
    struct Case {
        float factor;
        float expectedFactor;
    };
    // Zero, negative and NaN factors count as 1, so there is no division by zero and no mirroring.
    // With factor 2 the stored x is 300.5 / 2 = 150.25.
    const Case cases[] = {{1, 1}, {2, 2}, {0, 1}, {-2, 1}, {std::nanf(""), 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.factor);
        const TmxMap map = TmxMap::parse(kPage, c.factor);
        EXPECT_EQ(map.getTileSize(), Size(64, 64));  // as written
        const auto& second = map.getObjectGroup("Level")->objects[1];
        EXPECT_FLOAT_EQ(number(second, "x") * c.expectedFactor, 300.5f);
        EXPECT_FLOAT_EQ(number(second, "y") * c.expectedFactor, 279.75f);
        EXPECT_EQ(second.at("width"), Variant(80));
    }
}

TEST(TmxMap, MalformedDocumentsGiveAnEmptyMap) {
    // The third case is not closed and the fourth has another root element. The last needs its
    // length of 12, or the string would end at the NUL and test an unclosed map instead.
    const std::string cases[] = {
        "",
        "not xml at all",
        "<map width=\"3\" height=\"3\"><objectgroup name=\"Level\">",
        "<tileset name=\"x\"/>",
        std::string("<map>\0</map>", 12),
    };
    for (const auto& text : cases) {
        SCOPED_TRACE(text);
        const TmxMap map = TmxMap::parse(text);
        EXPECT_FALSE(map.isValid());
        EXPECT_TRUE(map.getObjectGroups().empty());
        EXPECT_EQ(map.getMapSize(), Size());
    }
}

TEST(TmxMap, BadNumbersReadAsZeroOrText) {
    const TmxMap map = TmxMap::parse(
        R"(<map width="two" height="2" tilewidth="10" tileheight="10"><objectgroup name="G">
           <object x="abc" y="nan" gid="-1" id="1e999"/></objectgroup></map>)");
    ASSERT_TRUE(map.isValid());
    // A bad width counts as 0 without making the map invalid.
    EXPECT_EQ(map.getMapSize(), Size(0, 2));
    const auto& object = map.getObjectGroup("G")->objects.at(0);
    EXPECT_FLOAT_EQ(number(object, "x"), 0);
    // y reads as 0 because nan is not accepted as a number, and the page is 2 * 10 = 20 high, so
    // the flip gives 20 - 0 = 20.
    EXPECT_FLOAT_EQ(number(object, "y"), 20);
    EXPECT_EQ(object.at("gid"), Variant(0));
    // An id out of range is kept as text, while the bad gid above becomes 0.
    EXPECT_EQ(object.at("id"), Variant("1e999"));
}

// Every prefix of a real page, and random byte damage with a fixed seed: never a crash, and a
// document that does not parse has no groups.
TEST(TmxMap, FuzzedInputNeverCrashes) {
    for (std::size_t length = 0; length < kPage.size(); length += 7) {
        const TmxMap map = TmxMap::parse(std::string_view(kPage).substr(0, length));
        if (!map.isValid()) {
            EXPECT_TRUE(map.getObjectGroups().empty());
        }
    }
    std::mt19937 random(20261223);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 400; ++round) {
        std::string damaged = kPage;
        const int edits = 1 + round % 8;
        for (int i = 0; i < edits; ++i) {
            damaged[random() % damaged.size()] = static_cast<char>(byte(random));
        }
        // One to eight changed bytes may fall inside a value and leave the document well formed,
        // so both outcomes are allowed here.
        const TmxMap map = TmxMap::parse(damaged, 2);
        if (!map.isValid()) {
            EXPECT_TRUE(map.getObjectGroups().empty());
        }
        std::string noise(random() % 300, '\0');
        for (char& c : noise) {
            c = static_cast<char>(byte(random));
        }
        // At most 299 random bytes with no map element around them, so this input must be refused.
        EXPECT_FALSE(TmxMap::parse(noise).isValid());
    }
}

TEST(TmxMap, DeeplyNestedGroupsAreSafe) {
    std::string text = "<map width=\"1\" height=\"1\" tilewidth=\"1\" tileheight=\"1\">";
    for (int i = 0; i < 5000; ++i) {
        text += "<group>";
    }
    text += "<objectgroup name=\"Deep\"><object x=\"1\" y=\"1\"/></objectgroup>";
    for (int i = 0; i < 5000; ++i) {
        text += "</group>";
    }
    text += "</map>";
    const TmxMap map = TmxMap::parse(text);
    EXPECT_TRUE(map.isValid());
    // The document is well formed, so the map is valid, but the search through groups stops before
    // 5000 levels and leaves the innermost one out. A recursive reader without a limit could run
    // out of stack here.
    EXPECT_EQ(map.getObjectGroup("Deep"), nullptr);
}
