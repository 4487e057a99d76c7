/*
 * Turns the icon sets cached on disk into one flat list of named SVG documents. The sets are read
 * in the order of sourceSetNames(), and each drawable icon's bare markup is wrapped in an svg
 * element of its own. The result is all or nothing: the first set that can't be opened or parsed
 * ends the read, while a single unusable icon is merely passed over.
 */
#include "SourceSet.h"

#include <rapidjson/document.h>

#include <fstream>
#include <sstream>

namespace picturegen {

namespace {

int sizeMember(const rapidjson::Value& object, const char* key, int fallback) {
    const auto it = object.FindMember(key);
    return it != object.MemberEnd() && it->value.IsNumber() ? it->value.GetInt() : fallback;
}

}  // namespace

std::optional<std::vector<SourcePicture>> readSourceSets(const std::string& cache,
                                                         std::string* error) {
    std::vector<SourcePicture> pictures;
    for (const std::string& set : sourceSetNames()) {
        const std::string path = cache + "/" + set + "/icons.json";
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            *error = "cannot read " + path + " (run tools/picturegen/fetch-sources)";
            return std::nullopt;
        }
        std::ostringstream text;
        text << in.rdbuf();
        rapidjson::Document doc;
        doc.Parse(text.str().c_str());
        if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("icons") ||
            !doc["icons"].IsObject()) {
            *error = path + " is not an icon set";
            return std::nullopt;
        }
        // Set-wide size, used for each icon that gives none of its own. In a set of height 24, an
        // icon with only width 20 gets the viewBox "0 0 20 24".
        const int setWidth = sizeMember(doc, "width", 16);
        const int setHeight = sizeMember(doc, "height", 16);
        for (const auto& icon : doc["icons"].GetObject()) {
            const rapidjson::Value& value = icon.value;
            // An entry without drawable markup is skipped, so it doesn't cost the whole set.
            if (!value.IsObject() || !value.HasMember("body") || !value["body"].IsString()) {
                continue;
            }
            const auto hidden = value.FindMember("hidden");
            if (hidden != value.MemberEnd() && hidden->value.IsBool() && hidden->value.GetBool()) {
                continue;
            }
            const int width = sizeMember(value, "width", setWidth);
            const int height = sizeMember(value, "height", setHeight);
            const int left = sizeMember(value, "left", 0);
            const int top = sizeMember(value, "top", 0);
            std::ostringstream svg;
            // The color attribute makes shapes painted in currentColor come out black, which the
            // dark ink reading needs to count them as ink.
            svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\""
                << height << "\" viewBox=\"" << left << ' ' << top << ' ' << width << ' ' << height
                << "\" color=\"#000\">" << value["body"].GetString() << "</svg>";
            pictures.push_back(SourcePicture{set + "-" + icon.name.GetString(), set, svg.str(),
                                             drawsInDarkInk(set)});
        }
    }
    return pictures;
}

}  // namespace picturegen
