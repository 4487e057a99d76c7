// picturegen: the pictures of the levels, rendered from icon fonts.
//
//   picturegen build --plan FILE [--exclude FILE]... [--jobs N] [--report FILE] OUT
//       one picture line per level of the plan, in level order, to OUT (pictures.txt)
//   picturegen split --plan FILE PICTURES DIR
//       the pictures cut into DIR/part-K.txt by the plan's grade limits; prints one line
//       "PATH MAXGRADE FIRSTLEVEL" per part, in level order
//   picturegen show NAME W H        one glyph at one size, as text, with its measures
//   picturegen list                 every glyph name the fonts offer
//   picturegen sheet [--first N] [--count N] [--number N] PICTURES PNG
//       a contact sheet of pictures for review (number = level of the first picture shown)

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Assign.h"
#include "ContactSheet.h"
#include "FontSet.h"
#include "GlyphRaster.h"
#include "PictureFile.h"
#include "Plan.h"
#include "Threshold.h"

using namespace picturegen;

namespace {

int usage() {
    std::cerr
        << "usage: picturegen build --plan FILE [--exclude FILE]... [--jobs N] [--report FILE] "
           "OUT\n"
           "       picturegen split --plan FILE PICTURES DIR\n"
           "       picturegen show NAME W H\n"
           "       picturegen list\n"
           "       picturegen sheet [--first N] [--count N] [--number N] PICTURES PNG\n";
    return 2;
}

bool readText(const std::string& path, std::string& text) {
    std::ifstream in(path);
    if (!in) {
        return false;
    }
    std::ostringstream out;
    out << in.rdbuf();
    text = out.str();
    return true;
}

// Writes next to the target and renames, so an interrupted run leaves the old file intact.
bool writeAtomically(const std::string& path, const std::string& text) {
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

bool parseInt(const std::string& text, int& value) {
    try {
        std::size_t used = 0;
        value = std::stoi(text, &used);
        return used == text.size();
    } catch (const std::exception&) {
        return false;
    }
}

std::unique_ptr<FontSet> openFonts() {
    std::string error;
    auto fonts = FontSet::open(&error);
    if (!fonts) {
        std::cerr << "picturegen: " << error << "\n";
    }
    return fonts;
}

int build(const std::vector<std::string>& args) {
    std::string planPath, reportPath, out;
    std::vector<std::string> excludePaths;
    int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--plan" && hasValue) {
            planPath = args[++i];
        } else if (a == "--exclude" && hasValue) {
            excludePaths.push_back(args[++i]);
        } else if (a == "--report" && hasValue) {
            reportPath = args[++i];
        } else if (a == "--jobs" && hasValue) {
            if (!parseInt(args[++i], jobs) || jobs < 1) {
                return usage();
            }
        } else if (!a.empty() && a[0] != '-' && out.empty()) {
            out = a;
        } else {
            return usage();
        }
    }
    if (planPath.empty() || out.empty()) {
        return usage();
    }
    std::string error;
    auto plan = readPlan(planPath, &error);
    if (!plan) {
        std::cerr << "picturegen: " << error << "\n";
        return 1;
    }
    Exclusions exclusions;
    for (const std::string& path : excludePaths) {
        std::string text;
        if (!readText(path, text)) {
            std::cerr << "picturegen: cannot read " << path << "\n";
            return 1;
        }
        const Exclusions more = parseExclusions(text);
        exclusions.patterns.insert(exclusions.patterns.end(), more.patterns.begin(),
                                   more.patterns.end());
    }
    auto fonts = openFonts();
    if (!fonts) {
        return 1;
    }
    const BuildResult result = buildPictureSet(*fonts, *plan, exclusions, jobs);
    if (!result.error.empty()) {
        std::cerr << "picturegen: " << result.error << "\n";
        return 1;
    }
    if (!result.unfilled.empty()) {
        std::cerr << "picturegen: no legible picture left for " << result.unfilled.size()
                  << " levels, the first is level " << result.unfilled.front() << "\n";
        return 1;
    }
    // The plan's file name only, so the output does not depend on where the tree lives.
    std::string text = "# Level pictures, made by picturegen from " +
                       std::filesystem::path(planPath).filename().string() +
                       ": one line per level, the first line is level " +
                       std::to_string(plan->firstLevel()) + ".\n";
    std::ostringstream report;
    report << "level name width height threshold density overlap legibility complexity\n";
    for (const LevelPicture& lp : result.levels) {
        text += formatPictureLine(PictureLine{lp.name, lp.rendering.grid, {}}) + "\n";
        report << lp.level << ' ' << lp.name << ' ' << lp.rendering.grid.width << ' '
               << lp.rendering.grid.height << ' ' << lp.rendering.threshold << ' '
               << lp.rendering.density << ' ' << lp.rendering.overlap << ' '
               << lp.rendering.legibility << ' ' << lp.complexity << "\n";
    }
    if (!writeAtomically(out, text)) {
        std::cerr << "picturegen: cannot write " << out << "\n";
        return 1;
    }
    if (!reportPath.empty()) {
        report << "# renderings by verdict:";
        for (const auto& [verdict, count] : result.verdicts) {
            report << ' ' << verdict << '=' << count;
        }
        report << "\n";
        if (!writeAtomically(reportPath, report.str())) {
            std::cerr << "picturegen: cannot write " << reportPath << "\n";
            return 1;
        }
    }
    return 0;
}

int split(const std::vector<std::string>& args) {
    if (args.size() != 4 || args[0] != "--plan") {
        return usage();
    }
    std::string error;
    auto plan = readPlan(args[1], &error);
    auto pictures = plan ? readPictureFile(args[2], &error) : std::nullopt;
    if (!plan || !pictures) {
        std::cerr << "picturegen: " << error << "\n";
        return 1;
    }
    const int levels = plan->lastLevel() - plan->firstLevel() + 1;
    if (static_cast<int>(pictures->size()) != levels) {
        std::cerr << "picturegen: " << args[2] << " holds " << pictures->size()
                  << " pictures, the plan " << levels << " levels\n";
        return 1;
    }
    int part = 0;
    for (const Plan::GradeRun& run : plan->gradeRuns()) {
        const std::string path = args[3] + "/part-" + std::to_string(++part) + ".txt";
        std::string text;
        for (int level = run.first; level <= run.last; ++level) {
            text += formatPictureLine(
                        (*pictures)[static_cast<std::size_t>(level - plan->firstLevel())]) +
                    "\n";
        }
        if (!writeAtomically(path, text)) {
            std::cerr << "picturegen: cannot write " << path << "\n";
            return 1;
        }
        std::cout << path << ' ' << run.maxGrade << ' ' << run.first << "\n";
    }
    return 0;
}

int show(const std::vector<std::string>& args) {
    int width = 0;
    int height = 0;
    if (args.size() != 3 || !parseInt(args[1], width) || !parseInt(args[2], height) || width < 1 ||
        height < 1 || width > 200 || height > 200) {
        return usage();
    }
    auto fonts = openFonts();
    if (!fonts) {
        return 1;
    }
    const GlyphRef* glyph = fonts->find(args[0]);
    if (glyph == nullptr) {
        std::cerr << "picturegen: no glyph named " << args[0] << "\n";
        return 1;
    }
    auto coverage = renderCoverage(fonts->face(glyph->font), glyph->glyphIndex, width, height);
    if (!coverage) {
        std::cerr << "picturegen: " << args[0] << " has no outline\n";
        return 1;
    }
    const ThresholdResult result = thresholdCoverage(*coverage);
    const Rendering& r = result.rendering;
    const double detail = glyphDetail(fonts->face(glyph->font), glyph->glyphIndex);
    for (int y = 0; y < r.grid.height; ++y) {
        for (int x = 0; x < r.grid.width; ++x) {
            std::cout << (r.grid.at(x, y) ? "##" : " .");
        }
        std::cout << "\n";
    }
    std::cout << verdictName(result.verdict) << " threshold=" << r.threshold
              << " density=" << r.density << " overlap=" << r.overlap << " openness=" << r.openness
              << " solidity=" << r.solidity << " topologyError=" << r.topologyError
              << " specks=" << r.specks << " legibility=" << r.legibility << " detail=" << detail
              << "\n";
    return result.verdict == Verdict::Ok ? 0 : 3;
}

int list() {
    auto fonts = openFonts();
    if (!fonts) {
        return 1;
    }
    for (const GlyphRef& g : fonts->glyphs()) {
        std::printf("%s U+%04X\n", g.name.c_str(), static_cast<unsigned>(g.codepoint));
    }
    return 0;
}

int sheet(const std::vector<std::string>& args) {
    int first = 1;
    int count = 100;
    int number = 1;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size();
        if (args[i] == "--first" && hasValue) {
            if (!parseInt(args[++i], first) || first < 1) {
                return usage();
            }
        } else if (args[i] == "--count" && hasValue) {
            if (!parseInt(args[++i], count) || count < 1) {
                return usage();
            }
        } else if (args[i] == "--number" && hasValue) {
            if (!parseInt(args[++i], number)) {
                return usage();
            }
        } else {
            files.push_back(args[i]);
        }
    }
    if (files.size() != 2) {
        return usage();
    }
    std::string error;
    auto pictures = readPictureFile(files[0], &error);
    if (!pictures) {
        std::cerr << "picturegen: " << error << "\n";
        return 1;
    }
    const std::size_t begin = std::min(pictures->size(), static_cast<std::size_t>(first - 1));
    const std::size_t end = std::min(pictures->size(), begin + static_cast<std::size_t>(count));
    std::vector<PictureLine> shown(pictures->begin() + static_cast<std::ptrdiff_t>(begin),
                                   pictures->begin() + static_cast<std::ptrdiff_t>(end));
    auto fonts = openFonts();
    FT_Face caption = nullptr;
    if (fonts) {
        for (const GlyphRef& g : fonts->glyphs()) {
            if (fonts->fontId(g.font) == "dejavu-bold") {
                caption = fonts->face(g.font);
                break;
            }
        }
    }
    if (!writeContactSheet(shown, number + static_cast<int>(begin), caption, files[1], &error)) {
        std::cerr << "picturegen: " << error << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return usage();
    }
    const std::string command = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "build") {
        return build(args);
    }
    if (command == "split") {
        return split(args);
    }
    if (command == "show") {
        return show(args);
    }
    if (command == "list" && args.empty()) {
        return list();
    }
    if (command == "sheet") {
        return sheet(args);
    }
    return usage();
}
