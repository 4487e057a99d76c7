// picturegen: the pictures of the levels, rendered from silhouette sets.
//
//   picturegen build --sources DIR --plan FILE [--exclude FILE]... [--mild FILE] [--jobs N]
//                    [--report FILE] OUT
//       one picture line per level of the plan, in level order, to OUT (pictures.txt), drawn
//       from the sets fetched into DIR (fetch-sources); --mild names pictures kept off
//       what-if levels; --reviewed FILE ("NAME SIDE" lines) limits the set to pictures seen
//       to read, each on boards whose shorter side is at least SIDE
//   picturegen review --sources DIR --sides N,N,... [--exclude FILE]... [--skip FILE]...
//                     [--only FILE]... [--per-sheet N] OUTDIR
//       review sheets OUTDIR/review-K.png of every drawing not excluded nor named in a skip
//       file (and, with --only, named in an only file), each rendered on boards of the sides given
//       (N x 1.2N for tall drawings), with numbers only, so the reviewer names what they see before
//       reading review-K.txt
//   picturegen recheck --sources DIR --reviewed FILE [--max-side N] OUTDIR
//       a second, blind look: every reviewed picture (with a side up to N) on the smallest
//       board it was said to read on, 100 a sheet, numbered only (names in recheck-K.txt)
//   picturegen render --sources DIR NAME W H   one drawing at one size, as text
//   picturegen split --plan FILE PICTURES DIR
//       the pictures cut into DIR/part-K.txt by the plan's grade limits; prints one line
//       "PATH MAXGRADE FIRSTLEVEL" per part, in level order
//   picturegen show NAME W H        one glyph at one size, as text, with its measures
//   picturegen list                 every glyph name the fonts offer
//   picturegen sheet [--first N] [--count N] [--number N] PICTURES PNG
//       a contact sheet of pictures for review (number = level of the first picture shown)

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <atomic>
#include <map>
#include <set>

#include "Assign.h"
#include "CommandSupport.h"
#include "ContactSheet.h"
#include "FontSet.h"
#include "GlyphRaster.h"
#include "PictureFile.h"
#include "Plan.h"
#include "Presolve.h"
#include "ReviewCommands.h"
#include "SourceAssign.h"
#include "SourceSet.h"
#include "SvgRaster.h"
#include "Threshold.h"
#include "game/puzzle/PresolvedBlocks.h"
#include "tools/levelgen/Picture.h"
#include "tools/levelgen/Solver.h"

using namespace picturegen;

namespace {

int usage() {
    std::cerr
        << "usage: picturegen build --sources DIR --plan FILE [--exclude FILE]... [--mild FILE] "
           "[--reviewed FILE] [--jobs N] [--report FILE] OUT\n"
           "       picturegen review --sources DIR --sides N,N,... [--exclude FILE]... "
           "[--skip FILE]... [--only FILE]... [--per-sheet N] OUTDIR\n"
           "       picturegen recheck --sources DIR --reviewed FILE [--max-side N] OUTDIR\n"
           "       picturegen blind --seed N [--count N] [--number N] PICTURES PNG NAMES\n"
           "       picturegen render --sources DIR NAME W H\n"
           "       picturegen split --plan FILE PICTURES DIR\n"
           "       picturegen show NAME W H\n"
           "       picturegen list\n"
           "       picturegen sheet [--first N] [--count N] [--number N] PICTURES PNG\n";
    return 2;
}

// The blocks a first level leaves open to the player, or nothing for a level without a
// pre-solve list.
std::vector<int> openBlocksOf(int level, int blockCount) {
    const std::vector<int> solved = vantorelle::puzzle::presolvedBlocks(level - 1, blockCount);
    if (solved.empty()) {
        return {};
    }
    std::vector<int> open;
    for (int b = 0; b < blockCount; ++b) {
        if (!std::binary_search(solved.begin(), solved.end(), b)) {
            open.push_back(b);
        }
    }
    return open;
}

int build(const std::vector<std::string>& args) {
    std::string planPath, reportPath, out, sources, mildPath, reviewedPath;
    std::vector<std::string> excludePaths;
    int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--plan" && hasValue) {
            planPath = args[++i];
        } else if (a == "--sources" && hasValue) {
            sources = args[++i];
        } else if (a == "--exclude" && hasValue) {
            excludePaths.push_back(args[++i]);
        } else if (a == "--mild" && hasValue) {
            mildPath = args[++i];
        } else if (a == "--reviewed" && hasValue) {
            reviewedPath = args[++i];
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
    if (planPath.empty() || out.empty() || sources.empty()) {
        return usage();
    }
    std::string error;
    auto plan = readPlan(planPath, &error);
    if (!plan) {
        std::cerr << "picturegen: " << error << "\n";
        return 1;
    }
    Exclusions exclusions;
    if (!readExclusions(excludePaths, exclusions)) {
        return 1;
    }
    auto pictures = readSourceSets(sources, &error);
    if (!pictures) {
        std::cerr << "picturegen: " << error << "\n";
        return 1;
    }
    SourceOptions options;
    options.jobs = jobs;
    if (!mildPath.empty()) {
        options.mild = readNames(mildPath);
    }
    if (!reviewedPath.empty()) {
        std::string text;
        if (!readText(reviewedPath, text)) {
            std::cerr << "picturegen: cannot read " << reviewedPath << "\n";
            return 1;
        }
        auto reviewed = parseReviewed(text, &error);
        if (!reviewed) {
            std::cerr << "picturegen: " << reviewedPath << ": " << error << "\n";
            return 1;
        }
        options.reviewed = std::move(*reviewed);
        // Only reviewed pictures are ever used: rendering the others (tens of thousands of
        // interface icons in the large sets) would only take time and memory.
        std::erase_if(*pictures, [&](const SourcePicture& p) {
            return options.reviewed.count(p.name) == 0 || exclusions.excludes(p.name);
        });
    }
    std::cerr << "picturegen: rendering " << pictures->size() << " drawings\n";
    const auto masters = renderMasters(*pictures, jobs);
    std::map<std::pair<std::vector<std::uint8_t>, int>, bool> checked;
    options.accepts = [&](int level, const Grid& grid, Difficulty difficulty) {
        const std::vector<int> open = openBlocksOf(level, static_cast<int>(grid.bits.size()));
        if (!open.empty() && openFillings(grid, open) != 1) {
            return false;
        }
        const auto key = std::make_pair(grid.bits, difficulty.maxGrade);
        const auto known = checked.find(key);
        if (known != checked.end()) {
            return known->second;
        }
        std::vector<bool> bits(grid.bits.begin(), grid.bits.end());
        const std::vector<int> clues =
            vantorelle::levelgen::fullClues(grid.width, grid.height, bits);
        const auto solved = vantorelle::levelgen::solve(grid.width, grid.height, clues);
        const bool ok = solved.status == vantorelle::levelgen::SolveStatus::kUnique &&
                        solved.grade <= difficulty.maxGrade;
        checked.emplace(key, ok);
        return ok;
    };
    std::cerr << "picturegen: choosing the pictures of "
              << plan->lastLevel() - plan->firstLevel() + 1 << " levels\n";
    const SourceBuildResult result = buildSourceSet(*pictures, masters, *plan, exclusions, options);
    if (!result.unfilled.empty()) {
        std::cerr << "picturegen: no legible picture left for " << result.unfilled.size()
                  << " levels:";
        for (const int level : result.unfilled) {
            std::cerr << ' ' << level;
        }
        std::cerr << "; renderings:";
        for (const auto& [verdict, count] : result.verdicts) {
            std::cerr << ' ' << verdict << '=' << count;
        }
        std::cerr << "\n";
        return 1;
    }
    // The plan's file name only, so the output does not depend on where the tree lives.
    std::string text = "# Level pictures, made by picturegen from " +
                       std::filesystem::path(planPath).filename().string() +
                       ": one line per level, the first line is level " +
                       std::to_string(plan->firstLevel()) + ".\n";
    std::ostringstream report;
    report << "level name width height threshold density overlap legibility complexity kind\n";
    for (const SourcePictureResult& lp : result.levels) {
        PictureLine line{
            lp.name, lp.rendering.grid, {}, lp.difficulty.maxGrade, lp.difficulty.whatIf};
        line.must = cluesAround(lp.rendering.grid,
                                openBlocksOf(lp.level, static_cast<int>(line.grid.bits.size())));
        text += formatPictureLine(line) + "\n";
        report << lp.level << ' ' << lp.name << ' ' << lp.rendering.grid.width << ' '
               << lp.rendering.grid.height << ' ' << lp.rendering.threshold << ' '
               << lp.rendering.density << ' ' << lp.rendering.overlap << ' '
               << lp.rendering.legibility << ' ' << lp.complexity << ' '
               << (categoryOf(lp.name).empty() ? "-" : categoryOf(lp.name)) << "\n";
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

// The blocks of a rendering and its measures, without the line's end: the caller adds its own.
void printRendering(const ThresholdResult& result) {
    const Rendering& r = result.rendering;
    for (int y = 0; y < r.grid.height; ++y) {
        for (int x = 0; x < r.grid.width; ++x) {
            std::cout << (r.grid.at(x, y) ? "##" : " .");
        }
        std::cout << "\n";
    }
    std::cout << verdictName(result.verdict) << " threshold=" << r.threshold
              << " density=" << r.density << " overlap=" << r.overlap << " openness=" << r.openness
              << " solidity=" << r.solidity << " topologyError=" << r.topologyError
              << " specks=" << r.specks << " legibility=" << r.legibility;
}

int render(const std::vector<std::string>& args) {
    int width = 0;
    int height = 0;
    if (args.size() != 5 || args[0] != "--sources" || !parseInt(args[3], width) ||
        !parseInt(args[4], height) || width < 1 || height < 1 || width > 200 || height > 200) {
        return usage();
    }
    std::string error;
    auto pictures = readSourceSets(args[1], &error);
    if (!pictures) {
        std::cerr << "picturegen: " << error << "\n";
        return 1;
    }
    const auto found = std::find_if(pictures->begin(), pictures->end(),
                                    [&](const SourcePicture& p) { return p.name == args[2]; });
    if (found == pictures->end()) {
        std::cerr << "picturegen: no picture named " << args[2] << "\n";
        return 1;
    }
    const auto master = SvgMaster::render(
        found->svg, 320, found->darkInk ? SvgMaster::Ink::Dark : SvgMaster::Ink::Alpha);
    if (!master) {
        std::cerr << "picturegen: " << args[2] << " draws nothing\n";
        return 1;
    }
    const ThresholdResult result = thresholdCoverage(master->coverage(width, height));
    printRendering(result);
    std::cout << " emptyLines=" << emptyLineShare(result.rendering.grid)
              << " detail=" << master->detail() << " subject=" << subjectOf(args[2])
              << " kind=" << categoryOf(args[2]) << "\n";
    return result.verdict == Verdict::Ok ? 0 : 3;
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
    const double detail = glyphDetail(fonts->face(glyph->font), glyph->glyphIndex);
    printRendering(result);
    std::cout << " detail=" << detail << "\n";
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
    const FT_Face caption = captionFace(fonts.get());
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
    if (command == "recheck") {
        return recheckCommand(args);
    }
    if (command == "review") {
        return reviewCommand(args);
    }
    if (command == "blind") {
        return blindCommand(args);
    }
    if (command == "render") {
        return render(args);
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
