/*
 * Three commands that turn pictures into numbered PNG sheets for people to name, each with a text
 * file that maps the numbers back to names. `review` and `recheck` render source drawings onto
 * boards through renderMasters, reviewBoard and renderOnBoard, while `blind` samples finished
 * pictures from a picture file. Each command parses all its arguments before it reads anything,
 * then loads, selects, draws and writes. They return 0 on success, 1 when reading or writing fails
 * and 2 for bad arguments.
 */
#include "ReviewCommands.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "Assign.h"
#include "CommandSupport.h"
#include "ContactSheet.h"
#include "PictureFile.h"
#include "SourceAssign.h"

namespace picturegen {

namespace {

// Returns the bad-argument code, so a parser can print the help and leave in one statement.
int usage() {
    reviewUsage();
    return 2;
}

// The board a review shows a drawing on: square, or 1.2 times as tall for a tall drawing and
// as wide for a wide one, as the bands of the plan offer (a wide drawing on a square board
// leaves empty rows and is refused).
Size reviewBoard(const SvgMaster& master, int side) {
    // Boards have whole blocks, so the longer side is rounded: side 10 gives 12, side 7 gives 8
    // (from 8.4). Aspects from 0.85 to 1.18 stay square.
    const int longer = static_cast<int>(std::lround(side * 1.2));
    if (master.aspect() < 0.85) {
        return Size{side, longer};
    }
    return master.aspect() > 1.18 ? Size{longer, side} : Size{side, side};
}

}  // namespace

// Review sheets: every drawing not excluded nor skipped, one strip of renderings per drawing
// (one per side asked, an empty board where it does not render legibly), drawings of one
// subject next to each other and at most kPerSubject of them.
int reviewCommand(const std::vector<std::string>& args) {
    constexpr int kPerSubject = 2;
    std::string sources, outDir;
    std::vector<std::string> excludePaths, skipPaths, onlyPaths;
    std::vector<int> sides;
    int perSheet = 45;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option given last, without its value, matches no branch that needs one and falls
        // through to usage(), since it starts with '-'. A second output directory ends there too.
        const bool hasValue = i + 1 < args.size();
        if (a == "--sources" && hasValue) {
            sources = args[++i];
        } else if (a == "--exclude" && hasValue) {
            excludePaths.push_back(args[++i]);
        } else if (a == "--skip" && hasValue) {
            skipPaths.push_back(args[++i]);
        } else if (a == "--only" && hasValue) {
            onlyPaths.push_back(args[++i]);
        } else if (a == "--per-sheet" && hasValue) {
            if (!parseInt(args[++i], perSheet) || perSheet < 1) {
                return usage();
            }
        } else if (a == "--sides" && hasValue) {
            std::istringstream in(args[++i]);
            std::string part;
            // An empty part, as in "10,,15", fails parseInt and refuses the whole list. Repeated
            // --sides options add to one list.
            while (std::getline(in, part, ',')) {
                int side = 0;
                if (!parseInt(part, side) || side < 3 || side > 100) {
                    return usage();
                }
                sides.push_back(side);
            }
        } else if (!a.empty() && a[0] != '-' && outDir.empty()) {
            outDir = a;
        } else {
            return usage();
        }
    }
    if (sources.empty() || outDir.empty() || sides.empty()) {
        return usage();
    }
    // Strips are drawn smallest board first, whatever order the sides were given in.
    std::sort(sides.begin(), sides.end());
    Exclusions exclusions;
    if (!readExclusions(excludePaths, exclusions)) {
        return 1;
    }
    std::set<std::string> skip, only;
    const auto readLists = [](const std::vector<std::string>& paths, std::set<std::string>& out) {
        for (const std::string& path : paths) {
            // readNames gives an empty set for a file it cannot open. Without this test a mistyped
            // --skip path would skip nothing, and a mistyped --only path would select nothing,
            // both without a message.
            if (!std::filesystem::exists(path)) {
                std::cerr << "picturegen: cannot read " << path << "\n";
                return false;
            }
            const std::set<std::string> names = readNames(path);
            out.insert(names.begin(), names.end());
        }
        return true;
    };
    if (!readLists(skipPaths, skip) || !readLists(onlyPaths, only)) {
        return 1;
    }
    std::string error;
    auto pictures = readSourceSets(sources, &error);
    if (!pictures) {
        std::cerr << "picturegen: " << error << "\n";
        return 1;
    }
    // Emoji first within a subject: they are drawn to read small.
    std::vector<SourcePicture> chosen;
    for (const SourcePicture& p : *pictures) {
        // --only: a short list picked by name beforehand, so reviewers see only likely things.
        if (!exclusions.excludes(p.name) && !skip.count(p.name) &&
            (onlyPaths.empty() || only.count(p.name))) {
            chosen.push_back(p);
        }
    }
    // Grouping by subject puts rival drawings next to each other, and the order within a group
    // decides which of them get the few places per subject. The false-before-true comparison puts
    // "game-icons" last; the stable sort keeps the source order among the rest.
    std::stable_sort(chosen.begin(), chosen.end(), [](const auto& a, const auto& b) {
        const std::string sa = subjectOf(a.name), sb = subjectOf(b.name);
        if (sa != sb) {
            return sa < sb;
        }
        return (a.set == "game-icons") < (b.set == "game-icons");
    });
    std::vector<std::pair<std::string, std::vector<Grid>>> strips;
    // Lives outside the batch loop because a subject's drawings may fall on both sides of a batch
    // border, and the limit has to hold across it.
    std::map<std::string, int> perSubject;
    // A few hundred drawings at a time: the large icon sets hold tens of thousands, and every
    // master rendering takes most of a megabyte.
    constexpr std::size_t kBatch = 512;
    for (std::size_t from = 0; from < chosen.size(); from += kBatch) {
        const std::vector<SourcePicture> batch(
            chosen.begin() + static_cast<std::ptrdiff_t>(from),
            chosen.begin() + static_cast<std::ptrdiff_t>(std::min(chosen.size(), from + kBatch)));
        // hardware_concurrency() may return 0 when the count is unknown; at least one thread is
        // needed for anything to be rendered. The masters are freed at the end of each batch, and
        // only the small grids in `strips` live on.
        const auto masters = renderMasters(
            batch, static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
        for (std::size_t i = 0; i < batch.size(); ++i) {
            // Only drawings that got a strip count towards the limit. If the first of three
            // drawings of a subject renders nowhere, the second and third still both get in.
            if (!masters[i] || perSubject[subjectOf(batch[i].name)] >= kPerSubject) {
                continue;
            }
            std::vector<Grid> strip;
            bool any = false;
            // "NAME@N" keeps a picture off boards under N blocks.
            const int minSide = exclusions.minSide(batch[i].name);
            for (const int side : sides) {
                const Size size = reviewBoard(*masters[i], side);
                // The limit is compared with the side asked for, not the longer one: "NAME@12"
                // blanks side 10 even where a tall drawing would get a 10x12 board.
                BoardRendering board =
                    side < minSide ? BoardRendering{} : renderOnBoard(*masters[i], size);
                any = any || board.verdict == "ok";
                // A blank board of the same size fills the place of a failed rendering, so entry k
                // of every strip belongs to sides[k] and a reviewer can tell which board is
                // missing.
                strip.push_back(board.verdict == "ok" ? std::move(board.rendering.grid)
                                                      : Grid(size.width, size.height));
            }
            // A drawing with nothing but blank boards is dropped, as there would be nothing to
            // name.
            if (any) {
                ++perSubject[subjectOf(batch[i].name)];
                strips.emplace_back(batch[i].name, std::move(strip));
            }
        }
    }
    // Missing fonts do not stop the command: openFonts prints why, and `caption` becomes null.
    // `fonts` has to outlive the loop below, because `caption` is a face that belongs to it.
    auto fonts = openFonts();
    const FT_Face caption = captionFace(fonts.get());
    std::filesystem::create_directories(outDir);
    for (std::size_t first = 0, sheetNumber = 1; first < strips.size();
         first += static_cast<std::size_t>(perSheet), ++sheetNumber) {
        const std::size_t end = std::min(strips.size(), first + static_cast<std::size_t>(perSheet));
        std::vector<std::vector<Grid>> grids;
        std::string index;
        for (std::size_t i = first; i < end; ++i) {
            grids.push_back(strips[i].second);
            // Numbers start again at 1 on every sheet, matching the first number passed to
            // writeStripSheet. With 45 a sheet, strip 45 (counted from 0) is number 1 of sheet 2.
            index += std::to_string(i - first + 1) + ' ' + strips[i].first + "\n";
        }
        const std::string base = outDir + "/review-" + std::to_string(sheetNumber);
        if (!writeStripSheet(grids, 1, caption, base + ".png", &error) ||
            !writeAtomically(base + ".txt", index)) {
            // writeAtomically gives no message of its own, so an empty `error` is replaced by the
            // base name of the sheet.
            std::cerr << "picturegen: " << (error.empty() ? "cannot write " + base : error) << "\n";
            return 1;
        }
    }
    std::cerr << "picturegen: " << strips.size() << " drawings on "
              << (strips.size() + perSheet - 1) / perSheet << " sheets in " << outDir << "\n";
    return 0;
}

// Second look at reviewed pictures: each on the smallest board it was said to read on, large,
// numbered only, 100 a sheet (OUTDIR/recheck-K.png, names in recheck-K.txt).
int recheckCommand(const std::vector<std::string>& args) {
    std::string sources, reviewedPath, outDir;
    int maxSide = 1000;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--sources" && hasValue) {
            sources = args[++i];
        } else if (a == "--reviewed" && hasValue) {
            reviewedPath = args[++i];
        } else if (a == "--max-side" && hasValue) {
            if (!parseInt(args[++i], maxSide)) {
                return usage();
            }
        } else if (!a.empty() && a[0] != '-' && outDir.empty()) {
            outDir = a;
        } else {
            return usage();
        }
    }
    if (sources.empty() || reviewedPath.empty() || outDir.empty()) {
        return usage();
    }
    std::string text, error;
    if (!readText(reviewedPath, text)) {
        std::cerr << "picturegen: cannot read " << reviewedPath << "\n";
        return 1;
    }
    const auto reviewed = parseReviewed(text, &error);
    // The sources are read only once the reviewed list has parsed, so `error` still holds the
    // parser's message if that failed. It also means that non-empty `pictures` implies a non-empty
    // `reviewed`, which the code below relies on.
    auto pictures = reviewed ? readSourceSets(sources, &error) : std::nullopt;
    if (!pictures) {
        std::cerr << "picturegen: " << error << "\n";
        return 1;
    }
    std::vector<SourcePicture> chosen;
    for (const SourcePicture& p : *pictures) {
        // Pictures come out in source order, not in the order of the reviewed file.
        const auto seen = reviewed->find(p.name);
        if (seen != reviewed->end() && seen->second.side <= maxSide) {
            chosen.push_back(p);
        }
    }
    const auto masters =
        renderMasters(chosen, static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    std::vector<PictureLine> lines;
    std::vector<std::string> index;
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        // at() cannot throw here, as `chosen` holds only names found in `reviewed`.
        const int side = reviewed->at(chosen[i].name).side;
        BoardRendering board = masters[i]
                                   ? renderOnBoard(*masters[i], reviewBoard(*masters[i], side))
                                   : BoardRendering{};
        // Skipping before either push keeps `lines` and `index` in step: the same position means
        // the same picture in both.
        if (board.verdict != "ok") {
            continue;
        }
        lines.push_back(PictureLine{chosen[i].name, board.rendering.grid, {}, 0, false});
        // Records the side from the review, which for a tall or wide drawing is the shorter side
        // of the board shown.
        index.push_back(chosen[i].name + ' ' + std::to_string(side));
    }
    auto fonts = openFonts();
    const FT_Face caption = captionFace(fonts.get());
    std::filesystem::create_directories(outDir);
    constexpr std::size_t kPerSheet = 100;
    for (std::size_t first = 0, sheetNumber = 1; first < lines.size();
         first += kPerSheet, ++sheetNumber) {
        const std::size_t end = std::min(lines.size(), first + kPerSheet);
        std::string names;
        for (std::size_t i = first; i < end; ++i) {
            names += std::to_string(i - first + 1) + ' ' + index[i] + "\n";
        }
        const std::string base = outDir + "/recheck-" + std::to_string(sheetNumber);
        const std::vector<PictureLine> shown(lines.begin() + static_cast<std::ptrdiff_t>(first),
                                             lines.begin() + static_cast<std::ptrdiff_t>(end));
        if (!writeContactSheet(shown, 1, caption, base + ".png", &error) ||
            !writeAtomically(base + ".txt", names)) {
            std::cerr << "picturegen: " << (error.empty() ? "cannot write " + base : error) << "\n";
            return 1;
        }
    }
    std::cerr << "picturegen: " << lines.size() << " pictures in " << outDir << "\n";
    return 0;
}

// Shuffles all the indices and keeps the front, so no index repeats and a count above `total` just
// returns everything. For one total and seed, a sample of 10 is the start of a sample of 50. The
// C++ standard does not fix how std::shuffle uses the generator, so a seed repeats its sample only
// with the same library implementation.
std::vector<std::size_t> blindSample(std::size_t total, std::size_t count, std::uint64_t seed) {
    std::vector<std::size_t> order(total);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::mt19937_64 random(seed);
    std::shuffle(order.begin(), order.end(), random);
    order.resize(std::min(total, count));
    return order;
}

// A blind count: COUNT levels drawn at random (a uniform sample without repeats, fixed by
// SEED) over the whole set, each board whole as it is played, numbered 1 to COUNT in the
// drawn order so the numbers say nothing of the level; "N LEVEL NAME" lines go to NAMES, to be
// read only after every board has been named.
int blindCommand(const std::vector<std::string>& args) {
    int count = 100;
    // The level number of the file's first picture.
    int number = 3;
    std::uint64_t seed = 0;
    // Tells a seed of 0 from no seed at all. The seed is required, so whoever runs the count has
    // to know the value that repeats it.
    bool seeded = false;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size();
        int value = 0;
        if (args[i] == "--count" && hasValue) {
            if (!parseInt(args[++i], count) || count < 1) {
                return usage();
            }
        } else if (args[i] == "--number" && hasValue) {
            if (!parseInt(args[++i], number)) {
                return usage();
            }
        } else if (args[i] == "--seed" && hasValue) {
            if (!parseInt(args[++i], value) || value < 0) {
                return usage();
            }
            seed = static_cast<std::uint64_t>(value);
            seeded = true;
        } else if (!args[i].empty() && args[i][0] != '-') {
            files.push_back(args[i]);
        } else {
            return usage();
        }
    }
    // The three names are taken by position, in the order pictures, PNG, names, and may stand
    // between the options.
    if (files.size() != 3 || !seeded) {
        return usage();
    }
    std::string error;
    auto pictures = readPictureFile(files[0], &error);
    if (!pictures) {
        std::cerr << "picturegen: " << error << "\n";
        return 1;
    }
    const std::vector<std::size_t> order =
        blindSample(pictures->size(), static_cast<std::size_t>(count), seed);
    std::vector<PictureLine> shown;
    std::string names;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const PictureLine& line = (*pictures)[order[i]];
        shown.push_back(line);
        // The first number is the place on the sheet, the second the level. With the default
        // `number` of 3, index 7 drawn first gives "1 10 NAME".
        names += std::to_string(i + 1) + ' ' + std::to_string(static_cast<int>(order[i]) + number) +
                 ' ' + line.name + "\n";
    }
    auto fonts = openFonts();
    // The names are written only after the sheet has succeeded, so a failed drawing leaves an
    // earlier names file untouched.
    if (!writeContactSheet(shown, 1, captionFace(fonts.get()), files[1], &error) ||
        !writeAtomically(files[2], names)) {
        std::cerr << "picturegen: " << (error.empty() ? "cannot write " + files[2] : error) << "\n";
        return 1;
    }
    return 0;
}

// Covers all three commands at once, whichever was called wrongly. The text repeats by hand what
// the parsers above accept, so a new option has to be added in both places.
void reviewUsage() {
    std::cerr << "usage: picturegen review --sources DIR --sides N,N,... [--exclude FILE]... "
                 "[--skip FILE]... [--only FILE]... [--per-sheet N] OUTDIR\n"
                 "       picturegen recheck --sources DIR --reviewed FILE [--max-side N] OUTDIR\n"
                 "       picturegen blind --seed N [--count N] [--number N] PICTURES PNG NAMES\n";
}

}  // namespace picturegen
