// Checks the sheets the asset build made in res/: every texture loads on older phones, and each
// density holds the same frames in the same proportions, so a sheet rendered at its own scale
// still draws like the others.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "Image.h"
#include "tests/support/TestPaths.h"

namespace {

namespace fs = std::filesystem;

// The largest texture side older phones' GPUs accept.
constexpr int kMaxTextureSide = 2048;

const char* const kDensities[] = {"hd", "fhd"};

fs::path densityDir(const char* density) {
    return fs::path(vantorelle::test::resourceDir()) / density;
}

std::vector<fs::path> filesEndingIn(const fs::path& dir, const std::string& extension) {
    std::vector<fs::path> found;
    if (fs::is_directory(dir)) {
        for (const auto& entry : fs::directory_iterator(dir)) {
            if (entry.path().extension() == extension) {
                found.push_back(entry.path());
            }
        }
    }
    return found;
}

// Frame name -> its untrimmed size in pixels, from a sheet's property list.
std::map<std::string, std::pair<int, int>> frameSizes(const fs::path& plist) {
    std::map<std::string, std::pair<int, int>> sizes;
    pugi::xml_document document;
    EXPECT_TRUE(document.load_file(plist.c_str())) << plist;
    const pugi::xml_node top = document.child("plist").child("dict");
    for (pugi::xml_node key = top.child("key"); key; key = key.next_sibling("key")) {
        if (std::string(key.text().get()) != "frames") {
            continue;
        }
        const pugi::xml_node frames = key.next_sibling("dict");
        for (pugi::xml_node name = frames.child("key"); name; name = name.next_sibling("key")) {
            const pugi::xml_node fields = name.next_sibling("dict");
            for (pugi::xml_node field = fields.child("key"); field;
                 field = field.next_sibling("key")) {
                if (std::string(field.text().get()) == "sourceSize") {
                    int w = 0;
                    int h = 0;
                    std::sscanf(field.next_sibling("string").text().get(), "{%d,%d}", &w, &h);
                    sizes[name.text().get()] = {w, h};
                }
            }
        }
    }
    return sizes;
}

TEST(BuiltSheets, EveryTextureFitsOlderPhones) {
    for (const char* density : kDensities) {
        const std::vector<fs::path> pngs = filesEndingIn(densityDir(density), ".png");
        ASSERT_FALSE(pngs.empty()) << "no textures in " << densityDir(density);
        for (const fs::path& png : pngs) {
            const sheetpack::Image image = sheetpack::readPng(png);
            EXPECT_LE(image.width, kMaxTextureSide) << png;
            EXPECT_LE(image.height, kMaxTextureSide) << png;
        }
    }
}

TEST(BuiltSheets, DensitiesHoldTheSameFramesInTheSameProportions) {
    const std::vector<fs::path> sheets = filesEndingIn(densityDir("hd"), ".plist");
    ASSERT_FALSE(sheets.empty());
    for (const fs::path& hdSheet : sheets) {
        const fs::path fhdSheet = densityDir("fhd") / hdSheet.filename();
        ASSERT_TRUE(fs::exists(fhdSheet)) << fhdSheet;
        const auto hd = frameSizes(hdSheet);
        const auto fhd = frameSizes(fhdSheet);
        ASSERT_EQ(hd.size(), fhd.size()) << hdSheet.filename();
        for (const auto& [name, size] : hd) {
            SCOPED_TRACE(name);
            const auto other = fhd.find(name);
            ASSERT_NE(other, fhd.end());
            // Whole pixels at each scale: the proportions agree to a pixel of the larger one.
            const double scale = static_cast<double>(other->second.first) / size.first;
            EXPECT_GE(scale, 1.0);
            EXPECT_NEAR(other->second.second, size.second * scale, 1.0);
        }
    }
}

}  // namespace
