// Checks the shipped SVG art against what the scenes do with it: every frame the game names
// exists once, nine-slice centre bands are uniform (so the corners fit the cap insets), and
// pictures stretched to fixed button sizes keep their proportions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "SvgRender.h"

namespace {

namespace fs = std::filesystem;

fs::path artDir() {
    const char* env = std::getenv("VANTORELLE_SOURCE_DIR");
    return fs::path(env ? env : VANTORELLE_SOURCE_DIR_FALLBACK) / "assets" / "art";
}

// Frame name (without ".png") -> the folder holding its SVG.
std::map<std::string, std::string> svgFolders() {
    std::map<std::string, std::string> found;
    for (const char* folder : {"texture", "texturemap", "texturemapbg", "files"}) {
        for (const auto& entry : fs::directory_iterator(artDir() / folder)) {
            if (entry.path().extension() == ".svg") {
                EXPECT_TRUE(found.emplace(entry.path().stem().string(), folder).second)
                    << entry.path().stem() << " is in two folders";
            }
        }
    }
    return found;
}

// The names in untrimmed.txt: frames packed whole, with extruded edges.
std::set<std::string> untrimmedNames() {
    std::set<std::string> names;
    std::ifstream in(artDir() / "untrimmed.txt");
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#') {
            names.insert(line);
        }
    }
    return names;
}

sheetpack::Image render(const std::string& name, double scale) {
    const auto folders = svgFolders();
    return sheetpack::renderSvg(artDir() / folders.at(name) / (name + ".svg"), scale);
}

TEST(ArtSources, EveryFrameTheGameNamesExistsInTheRightPlace) {
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"load-en", "texture"},
        {"load-cn", "texture"},
        {"common-click", "texture"},
        {"top-btn-pause", "texture"},
        {"top-btn-location", "texture"},
        {"top-btn-setting", "texture"},
        {"game-arrow1", "texture"},
        {"game-arrow2", "texture"},
        {"game-mode1", "texture"},
        {"game-mode2", "texture"},
        {"game-base-grid", "texture"},
        {"game-base-line", "texture"},
        {"game-base-box", "texture"},
        {"game-base-select", "texture"},
        {"game-base-select-edge", "texture"},
        {"game-base-reticle", "texture"},
        {"course-shade-square", "texture"},
        {"course-bar", "texture"},
        {"course-finger", "texture"},
        {"course-finger2_1", "texture"},
        {"course-finger2_2", "texture"},
        {"course-finger2_3", "texture"},
        {"course-finger2_4", "texture"},
        {"course-finger2_5", "texture"},
        {"window-line", "texture"},
        {"window-tips", "texture"},
        {"window-btn-close", "texture"},
        {"window-btn-choice", "texture"},
        {"window-success-cup", "texture"},
        {"window-success-record", "texture"},
        {"window-fn-home", "texture"},
        {"window-fn-reset", "texture"},
        {"window-fn-next", "texture"},
        {"window-fn-help", "texture"},
        {"window-fn-share", "texture"},
        {"window-fn-rate", "texture"},
        {"window-fn-feedback", "texture"},
        {"window-set-bar1", "texture"},
        {"window-set-bar2", "texture"},
        {"window-level-pic", "texture"},
        {"window-rate", "texture"},
        {"map-level-1", "texturemap"},
        {"map-level-2", "texturemap"},
        {"map-level-3", "texturemap"},
        {"map-level-4", "texturemap"},
        {"map-level-path", "texturemap"},
        {"map-btn-level", "texturemap"},
        {"map-btn-invite", "texturemap"},
        {"photo-player-bg", "texturemap"},
        {"photo-player-mask", "texturemap"},
        {"photo-name-bg", "texturemap"},
        {"reward-player-bg", "texturemap"},
        {"reward-player-mask", "texturemap"},
        {"map-decoration-1", "texturemap"},
        {"mbg1", "texturemapbg"},
        {"mbg2", "texturemapbg"},
        {"digit-l", "files"},
        {"digit-m", "files"},
        {"digit-s", "files"},
        {"photo-player", "files"},
    };
    const auto folders = svgFolders();
    for (const auto& [name, folder] : expected) {
        const auto it = folders.find(name);
        ASSERT_NE(it, folders.end()) << name << ".svg is missing";
        EXPECT_EQ(it->second, folder) << name;
    }
}

// Every size must be whole pixels at 1x and 2x, and equal in points at both.
TEST(ArtSources, EveryPictureHasTheSamePointSizeAtBothScales) {
    for (const auto& [name, folder] : svgFolders()) {
        SCOPED_TRACE(name);
        const auto one = render(name, 1);
        const auto two = render(name, 2);
        EXPECT_EQ(two.width, one.width * 2);
        EXPECT_EQ(two.height, one.height * 2);
    }
}

struct Size {
    const char* name;
    int width;
    int height;
};

TEST(ArtSources, PicturesWithAFixedSizeHaveIt) {
    const Size sizes[] = {
        {"digit-l", 450, 60},
        {"digit-m", 300, 40},
        {"digit-s", 150, 20},
        // The avatar pictures are scaled to these widths and cut by these masks.
        {"photo-player-mask", 55, 55},
        {"reward-player-mask", 90, 90},
        // The switch track is stretched to 132 x 48 and keeps its caps vertically.
        {"window-set-bar1", 53, 48},
        {"window-success-record", 44, 39},
    };
    for (const Size& s : sizes) {
        SCOPED_TRACE(s.name);
        const auto image = render(s.name, 1);
        EXPECT_EQ(image.width, s.width);
        EXPECT_EQ(image.height, s.height);
    }
}

TEST(ArtSources, FramesShownInTurnShareOneSize) {
    const std::vector<std::vector<std::string>> groups = {
        {"course-finger2_1", "course-finger2_2", "course-finger2_3", "course-finger2_4",
         "course-finger2_5"},
        {"map-level-1", "map-level-2", "map-level-3", "map-level-4"},
        {"game-arrow1", "game-arrow2"},
        {"game-mode1", "game-mode2"},
        {"mbg1", "mbg2"},
        {"load-en", "load-cn"},
    };
    for (const auto& group : groups) {
        const auto first = render(group.front(), 1);
        for (const auto& name : group) {
            const auto image = render(name, 1);
            EXPECT_EQ(image.width, first.width) << name;
            EXPECT_EQ(image.height, first.height) << name;
        }
    }
}

// Buttons whose picture is stretched whole to (width x factor, 53): the stretch must stay
// within 5 % of uniform, or the arrows and mode icons look squashed.
TEST(ArtSources, ControlBarButtonsStretchAlmostUniformly) {
    const std::pair<const char*, double> buttons[] = {
        {"game-arrow1", 1.5}, {"game-arrow2", 1.5}, {"game-mode1", 2.0}, {"game-mode2", 2.0}};
    for (const auto& [name, factor] : buttons) {
        const auto image = render(name, 1);
        const double sx = factor;
        const double sy = 53.0 / image.height;
        EXPECT_NEAR(sx / sy, 1.0, 0.05) << name;
    }
}

struct NineSlice {
    const char* name;
    double x;
    double y;
    double w;
    double h;
};

// Within the centre band of a nine-slice every row (horizontal band) and every column
// (vertical band) must be one colour, or stretching shows the corners' curves.
TEST(ArtSources, NineSliceCentreBandsAreUniform) {
    const NineSlice slices[] = {
        {"game-base-box", 4, 4, 2, 2},       {"game-base-select", 5, 5, 1, 1},
        {"course-shade-square", 4, 4, 2, 2}, {"course-bar", 13, 13, 2.5, 2.5},
        {"window-tips", 13, 13, 2.5, 2.5},   {"window-success-record", 21, 19, 2, 1},
        {"window-set-bar1", 26, 23, 1, 2},   {"game-base-select-edge", 7, 7, 1, 1},
    };
    constexpr double kScale = 2;
    for (const NineSlice& s : slices) {
        SCOPED_TRACE(s.name);
        const auto image = render(s.name, kScale);
        const int x0 = static_cast<int>(std::ceil(s.x * kScale));
        const int x1 = static_cast<int>(std::floor((s.x + s.w) * kScale));
        const int y0 = static_cast<int>(std::ceil(s.y * kScale));
        const int y1 = static_cast<int>(std::floor((s.y + s.h) * kScale));
        ASSERT_LT(x0, x1);
        ASSERT_LT(y0, y1);
        ASSERT_LE(x1, image.width);
        ASSERT_LE(y1, image.height);
        auto near = [](const std::uint8_t* a, const std::uint8_t* b) {
            for (int c = 0; c < 4; ++c) {
                if (std::abs(a[c] - b[c]) > 1 && (a[3] != 0 || b[3] != 0)) {
                    return false;
                }
            }
            return true;
        };
        for (int y = 0; y < image.height; ++y) {
            for (int x = x0; x < x1; ++x) {
                ASSERT_TRUE(near(image.pixel(x, y), image.pixel(x0, y))) << "row " << y;
            }
        }
        for (int x = 0; x < image.width; ++x) {
            for (int y = y0; y < y1; ++y) {
                ASSERT_TRUE(near(image.pixel(x, y), image.pixel(x, y0))) << "column " << x;
            }
        }
    }
}

// A trimmed nine-slice would shift its insets, and an unextruded one shows seams when
// stretched; the same holds for pictures stretched whole and for the board tiles.
TEST(ArtSources, StretchedAndTiledFramesArePackedWhole) {
    const auto untrimmed = untrimmedNames();
    for (const char* name :
         {"game-base-box", "game-base-select", "course-shade-square", "course-bar", "window-tips",
          "window-success-record", "window-set-bar1", "common-click", "game-arrow1", "game-arrow2",
          "game-mode1", "game-mode2", "game-base-grid", "game-base-line", "map-btn-level",
          "map-btn-invite", "game-base-select-edge", "game-base-reticle"}) {
        EXPECT_TRUE(untrimmed.count(name)) << name << " is missing from untrimmed.txt";
    }
}

// Board blocks and grid lines are drawn edge to edge; any transparent pixel shows a seam.
TEST(ArtSources, BoardTilesAreOpaqueAndWhite) {
    for (const char* name : {"game-base-grid", "game-base-line"}) {
        SCOPED_TRACE(name);
        const auto image = render(name, 2);
        for (std::size_t i = 0; i < image.rgba.size(); ++i) {
            ASSERT_EQ(image.rgba[i], 255) << "byte " << i;
        }
    }
    const auto line = render("game-base-line", 1);
    EXPECT_EQ(line.width, line.height) << "horizontal and vertical lines share one thickness";
}

}  // namespace
