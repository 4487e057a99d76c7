#pragma once

// Small map pages for tests: a TMX document whose objects are given with y measured up from
// the page's bottom (the document itself measures down from the top).

#include <optional>
#include <string>
#include <vector>

namespace vantorelle::test {

struct PageObject {
    float x;
    float y;
    int gid = 0;
};

struct PageContent {
    int widthTiles = 24;
    int heightTiles = 20;
    int tileSize = 32;
    // A group left out is not written at all.
    std::optional<std::vector<PageObject>> levels = std::vector<PageObject>{};
    std::optional<std::vector<PageObject>> points = std::vector<PageObject>{};
    std::optional<std::vector<PageObject>> elements = std::vector<PageObject>{};
};

inline std::string pageText(const PageContent& content) {
    const float height = static_cast<float>(content.heightTiles * content.tileSize);
    std::string out =
        "<?xml version=\"1.0\"?>\n<map version=\"1.10\" orientation=\"orthogonal\" "
        "width=\"" +
        std::to_string(content.widthTiles) + "\" height=\"" + std::to_string(content.heightTiles) +
        "\" tilewidth=\"" + std::to_string(content.tileSize) + "\" tileheight=\"" +
        std::to_string(content.tileSize) + "\">\n";
    auto group = [&](const char* name, const std::optional<std::vector<PageObject>>& objects) {
        if (!objects) {
            return;
        }
        out += std::string(" <objectgroup name=\"") + name + "\">\n";
        for (const PageObject& o : *objects) {
            out += "  <object x=\"" + std::to_string(o.x) + "\" y=\"" +
                   std::to_string(height - o.y) + "\"";
            if (o.gid != 0) {
                out += " gid=\"" + std::to_string(o.gid) + "\"";
            }
            out += "/>\n";
        }
        out += " </objectgroup>\n";
    };
    group("Level", content.levels);
    group("Point", content.points);
    group("Elements", content.elements);
    out += "</map>\n";
    return out;
}

}  // namespace vantorelle::test
