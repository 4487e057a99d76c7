/*
 * Chooses one icon glyph for each level of a plan and returns the pictures, the levels left empty
 * and a count of rendering verdicts. Text parsers supply the exclusion patterns and the reviewed
 * entries. buildPictureSet drops excluded glyphs, renders the rest at every board size, possibly
 * on several threads, and then walks the levels in order on one thread. Each pick bars the glyph,
 * its look-alikes and, for a while, its family words, so every choice depends on the ones before
 * it and the levels cannot be handled out of order.
 */
#include "Assign.h"

#include <fnmatch.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "GlyphRaster.h"

namespace picturegen {

// Shell-style matching against the whole name. A pattern with an "@" suffix is compared with the
// suffix included, so "fa-*@20" does not exclude "fa-star" here; minSide reads such patterns.
bool Exclusions::excludes(const std::string& name) const {
    return std::any_of(patterns.begin(), patterns.end(), [&](const std::string& p) {
        return fnmatch(p.c_str(), name.c_str(), 0) == 0;
    });
}

// The largest side among the matching "PATTERN@SIDE" entries wins: with "fa-*@20" and
// "fa-star@30", "fa-star" gets 30. No match gives 0, and so does a suffix that atoi cannot read as
// a number.
int Exclusions::minSide(const std::string& name) const {
    int side = 0;
    for (const std::string& pattern : patterns) {
        const std::size_t at = pattern.rfind('@');
        if (at != std::string::npos &&
            fnmatch(pattern.substr(0, at).c_str(), name.c_str(), 0) == 0) {
            side = std::max(side, std::atoi(pattern.c_str() + at + 1));
        }
    }
    return side;
}

Exclusions parseExclusions(const std::string& text) {
    Exclusions exclusions;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Without a "#", find returns npos and substr keeps the whole line. A line may hold
        // several patterns, and none can contain "#".
        std::istringstream words(line.substr(0, line.find('#')));
        std::string word;
        while (words >> word) {
            exclusions.patterns.push_back(word);
        }
    }
    return exclusions;
}

std::optional<std::map<std::string, Reviewed>> parseReviewed(const std::string& text,
                                                             std::string* error) {
    std::map<std::string, Reviewed> reviewed;
    std::istringstream in(text);
    std::string line;
    // Blank and comment lines still advance the number, so messages point at the real line of the
    // text.
    for (int number = 1; std::getline(in, line); ++number) {
        std::istringstream words(line.substr(0, line.find('#')));
        std::string name;
        if (!(words >> name)) {
            continue;
        }
        Reviewed entry;
        std::string side;
        // The order of the tests matters: by the time stoi runs, the word is all digits and at
        // most three long, so it cannot throw. Sides 1 to 999 pass; "0" and "000" do not.
        if (!(words >> side) || side.find_first_not_of("0123456789") != std::string::npos ||
            side.size() > 3 || (entry.side = std::stoi(side)) < 1) {
            if (error) {
                *error = "line " + std::to_string(number) + ": expected NAME SIDE [WHAT]";
            }
            return std::nullopt;
        }
        for (std::string word; words >> word;) {
            // The remaining words are joined with single spaces, whatever spacing the line used.
            entry.seen += (entry.seen.empty() ? "" : " ") + word;
        }
        // emplace leaves an existing entry alone and reports false, so a repeated name fails the
        // whole parse instead of silently picking one of the two.
        if (!reviewed.emplace(name, entry).second) {
            if (error) {
                *error = "line " + std::to_string(number) + ": " + name + " given twice";
            }
            return std::nullopt;
        }
    }
    return reviewed;
}

// Reduces a glyph name to the subjects it shows, in order of first appearance and without repeats.
// "mdi-chevron_left" gives just "arrow": the prefix is skipped, "chevron" maps to "arrow" and
// "left" is a style word. A name made only of style words gives an empty list, which never counts
// as a repeat in buildPictureSet.
std::vector<std::string> familyWords(const std::string& name) {
    // "off" stays: slashed-out icons are a family of their own.
    static const std::set<std::string> kStyleWords{
        "alt",   "left",    "right",  "up",     "down",   "outline", "outlined", "border",
        "o",     "on",      "circle", "square", "filled", "full",    "fill",     "sharp",
        "round", "rounded", "new",    "open",   "black",  "white",   "bold",     "two",
        "tone",  "small",   "large",  "mini",   "h",      "v",       "vertical", "horizontal",
        "plus",  "add",     "remove", "none",   "a",      "b",       "c",        "u",
        "the",   "and",     "for",    "of",     "to",     "in",      "1",        "2",
        "3",     "4",       "5",      "6",      "7",      "8",       "9"};
    // Words that name one family under different names: arrows point in many directions.
    static const std::map<std::string, std::string> kSameFamily{
        {"north", "arrow"},    {"south", "arrow"},    {"east", "arrow"},   {"west", "arrow"},
        {"chevron", "arrow"},  {"caret", "arrow"},    {"angle", "arrow"},  {"call", "phone"},
        {"favorite", "heart"}, {"slash", "off"},      {"disabled", "off"}, {"bedtime", "moon"},
        {"night", "moon"},     {"nightlight", "moon"}};
    std::vector<std::string> words;
    // The font id is not a family: skip everything up to its dash.
    const std::size_t start = name.find('-');
    std::string word;
    auto flush = [&] {
        if (!word.empty() && !kStyleWords.count(word)) {
            const auto same = kSameFamily.find(word);
            const std::string family = same != kSameFamily.end() ? same->second : word;
            // Different words can map to one family, as "north" and "east" both give "arrow", so
            // the check is made on the mapped word.
            if (std::find(words.begin(), words.end(), family) == words.end()) {
                words.push_back(family);
            }
        }
        word.clear();
    };
    for (std::size_t i = start == std::string::npos ? 0 : start + 1; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '_' || c == '-') {
            flush();
        } else {
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    // The last word has no separator after it, so it is flushed here.
    flush();
    return words;
}

namespace {

// Levels within which a family word may not come back.
constexpr int kFamilyWindow = 12;
// Two pictures of one size that overlap this much are the same picture to a player.
constexpr double kSameShape = 0.75;

// Two glyph silhouettes this alike show the same thing, whatever the font.
constexpr double kLookAlike = 0.8;

struct Candidate {
    int glyph = 0;  // index into fonts.glyphs()
    Rendering rendering;
    double fill = 0;     // fitted glyph box / board area
    bool taken = false;  // this glyph, or one of this size drawn alike, is in use
};

// The work for one board size. A single thread fills it, and its candidates stay in the order of
// the glyph list, which later settles equal scores.
struct SizeCandidates {
    Size size;
    std::vector<Candidate> candidates;
    std::map<std::string, int> verdicts;
};

void renderSize(const FontSet& fonts, const std::vector<int>& glyphs, SizeCandidates& out) {
    for (int g : glyphs) {
        const GlyphRef& ref = fonts.glyphs()[static_cast<std::size_t>(g)];
        // The shorter side decides, because a long but narrow board is still too small for a font
        // that needs more pixels.
        if (std::min(out.size.width, out.size.height) < fonts.minBoardSide(ref.font)) {
            ++out.verdicts["too-small-board"];
            continue;
        }
        auto coverage =
            renderCoverage(fonts.face(ref.font), ref.glyphIndex, out.size.width, out.size.height);
        if (!coverage) {
            ++out.verdicts["empty"];
            continue;
        }
        ThresholdResult result = thresholdCoverage(*coverage);
        // Counted before the test below, so the totals include accepted renderings as well as
        // rejected ones.
        ++out.verdicts[std::string(verdictName(result.verdict))];
        if (result.verdict != Verdict::Ok) {
            continue;
        }
        Candidate c;
        c.glyph = g;
        // Must be read while `coverage` is at hand, since the candidate keeps only the thresholded
        // rendering.
        c.fill = coverage->glyphWidth * coverage->glyphHeight /
                 (static_cast<double>(out.size.width) * out.size.height);
        c.rendering = std::move(result.rendering);
        out.candidates.push_back(std::move(c));
    }
}

// A glyph's silhouette on a small fixed board, for telling look-alikes apart across fonts
// and sizes (three hearts, five moons).
constexpr int kSignatureSide = 16;
using Signature = std::vector<std::uint8_t>;

// Shrinks the reference to 16 by 16 bits. Each bit covers a square of cell by cell pixels and is
// set when at least half are black: with a cell of 4, that is 8 of 16. The reference must be at
// least 16 pixels wide and as tall as the 16 cells; leftover columns are ignored.
Signature signatureOf(const Grid& reference) {
    Signature sig(static_cast<std::size_t>(kSignatureSide) * kSignatureSide, 0);
    const int cell = reference.width / kSignatureSide;
    for (int y = 0; y < kSignatureSide; ++y) {
        for (int x = 0; x < kSignatureSide; ++x) {
            int black = 0;
            for (int dy = 0; dy < cell; ++dy) {
                for (int dx = 0; dx < cell; ++dx) {
                    black += reference.at(x * cell + dx, y * cell + dy) ? 1 : 0;
                }
            }
            sig[static_cast<std::size_t>(y) * kSignatureSide + x] = black * 2 >= cell * cell;
        }
    }
    return sig;
}

// Both vectors are indexed by glyph number in the font set, not by position in the filtered list,
// so a candidate's glyph looks them up directly.
struct GlyphMeasures {
    std::vector<double> ranks;  // detail rank per glyph, 0 simplest to 1
    std::vector<Signature> signatures;
};

GlyphMeasures measureGlyphs(const FontSet& fonts, const std::vector<int>& glyphs) {
    GlyphMeasures out;
    out.signatures.assign(fonts.glyphs().size(), Signature{});
    std::vector<std::pair<double, int>> measured;
    for (int g : glyphs) {
        const GlyphRef& ref = fonts.glyphs()[static_cast<std::size_t>(g)];
        auto coverage =
            renderCoverage(fonts.face(ref.font), ref.glyphIndex, kSignatureSide, kSignatureSide);
        // A glyph that renders to nothing keeps infinite detail, sorts after all measured ones and
        // has an empty signature.
        double detail = std::numeric_limits<double>::infinity();
        if (coverage && coverage->reference.blackCount() > 0) {
            detail = glyphDetail(fonts.face(ref.font), ref.glyphIndex);
            out.signatures[static_cast<std::size_t>(g)] = signatureOf(coverage->reference);
        }
        measured.emplace_back(detail, g);
    }
    // Sorting pairs breaks equal details by glyph number, so the ranking is the same on every run.
    std::sort(measured.begin(), measured.end());
    out.ranks.assign(fonts.glyphs().size(), 1.0);
    for (std::size_t i = 0; i < measured.size(); ++i) {
        // Ranks are evenly spaced positions, not detail values: five glyphs get 0, 0.25, 0.5, 0.75
        // and 1. A single glyph gets 0, which avoids dividing by zero. Glyphs outside the list
        // keep the 1.0 set above.
        out.ranks[static_cast<std::size_t>(measured[i].second)] =
            measured.size() > 1 ? static_cast<double>(i) / static_cast<double>(measured.size() - 1)
                                : 0.0;
    }
    return out;
}

}  // namespace

BuildResult buildPictureSet(const FontSet& fonts, const Plan& plan, const Exclusions& exclusions,
                            int jobs) {
    std::vector<int> glyphs;
    for (std::size_t g = 0; g < fonts.glyphs().size(); ++g) {
        if (!exclusions.excludes(fonts.glyphs()[g].name)) {
            glyphs.push_back(static_cast<int>(g));
        }
    }

    // Render every size; FreeType faces are not shared between threads, so each worker opens
    // its own font set (the same files, the same glyph order).
    std::vector<SizeCandidates> sizes;
    for (Size size : plan.distinctSizes()) {
        sizes.push_back(SizeCandidates{size, {}, {}});
    }
    GlyphMeasures measures;
    // At least one worker, and no more than there are sizes, since a size is the smallest unit
    // handed out.
    const int workers = std::max(1, std::min(jobs, static_cast<int>(sizes.size())));
    if (workers == 1) {
        measures = measureGlyphs(fonts, glyphs);
        for (SizeCandidates& s : sizes) {
            renderSize(fonts, glyphs, s);
        }
    } else {
        std::vector<std::thread> threads;
        // Threads write neighbouring elements at the same time. That is allowed for char, but
        // vector<bool> packs its elements into shared words and would race.
        std::vector<char> opened(static_cast<std::size_t>(workers), 0);
        for (int w = 0; w < workers; ++w) {
            // `w` is captured by value because the loop changes it while threads run; everything
            // else is shared by reference and outlives them thanks to the joins below.
            threads.emplace_back([&, w] {
                std::string error;
                auto own = FontSet::open(&error);
                if (!own) {
                    return;
                }
                opened[static_cast<std::size_t>(w)] = 1;
                // Only the first worker writes `measures`, and it is not read until all threads
                // have joined.
                if (w == 0) {
                    measures = measureGlyphs(*own, glyphs);
                }
                // Workers take sizes in strides: with 3 workers and 7 sizes, worker 0 does 0, 3
                // and 6. No two touch the same entry, so no lock is needed.
                for (std::size_t i = static_cast<std::size_t>(w); i < sizes.size();
                     i += static_cast<std::size_t>(workers)) {
                    renderSize(*own, glyphs, sizes[i]);
                }
            });
        }
        for (std::thread& t : threads) {
            t.join();
        }
        if (std::find(opened.begin(), opened.end(), 0) != opened.end()) {
            // Fail loudly rather than build a different set from fewer renderings.
            BuildResult failed;
            failed.error = "a render worker could not open the fonts";
            return failed;
        }
    }

    BuildResult result;
    std::map<std::string, int> verdicts;
    std::map<Size, SizeCandidates*> bySize;
    for (SizeCandidates& s : sizes) {
        // Points into `sizes`, which must not grow or be reordered from here on.
        bySize[s.size] = &s;
        for (const auto& [verdict, count] : s.verdicts) {
            verdicts[verdict] += count;
        }
    }
    result.verdicts.assign(verdicts.begin(), verdicts.end());
    const std::vector<double>& ranks = measures.ranks;
    // Glyphs in use or drawn like one in use.
    std::vector<bool> blocked(fonts.glyphs().size(), false);

    std::deque<std::vector<std::string>> recentWords;
    const int first = plan.firstLevel();
    // Keeps the division for `progress` valid when the plan has a single level.
    const int span = std::max(1, plan.lastLevel() - first);
    for (int level = first; level <= plan.lastLevel(); ++level) {
        const Size size = plan.sizeOf(level);
        // The plainest glyphs are mostly blots: start a little way up the detail ranking, and
        // climb slowly while boards are small, since busy drawings only read on big boards.
        const double progress = static_cast<double>(level - first) / span;
        // The target rises with the square of progress: 0.15 at the first level, 0.3625 halfway
        // and 1.0 at the last.
        const double target = 0.15 + 0.85 * progress * progress;
        const Candidate* best = nullptr;
        double bestScore = 0;
        // The level's size must be among the plan's distinct sizes, because the map lookup would
        // otherwise produce a null pointer.
        for (Candidate& c : bySize[size]->candidates) {
            if (c.taken || blocked[static_cast<std::size_t>(c.glyph)]) {
                continue;
            }
            const std::string& name = fonts.glyphs()[static_cast<std::size_t>(c.glyph)].name;
            const std::vector<std::string> words = familyWords(name);
            // A single shared family word is enough to rule the glyph out.
            const bool repeated = std::any_of(
                recentWords.begin(), recentWords.end(),
                [&](const std::vector<std::string>& recent) {
                    return std::any_of(words.begin(), words.end(), [&](const std::string& w) {
                        return std::find(recent.begin(), recent.end(), w) != recent.end();
                    });
                });
            if (repeated) {
                continue;
            }
            const double rank = ranks[static_cast<std::size_t>(c.glyph)];
            // Lower is better. A rank 0.2 away from the target, a legibility of 0.75 and a fill of
            // 0.375 each cost 0.5. Fill stops counting once the glyph box covers half the board.
            const double score = 2.5 * std::abs(rank - target) +
                                 2.0 * (1.0 - c.rendering.legibility) +
                                 4.0 * std::max(0.0, 0.5 - c.fill);
            // The strict comparison keeps the earlier candidate on a tie, so the result does not
            // depend on thread timing.
            if (best == nullptr || score < bestScore) {
                best = &c;
                bestScore = score;
            }
        }
        if (best == nullptr) {
            // An unfilled level adds nothing to the recent words, so the family window counts
            // filled levels only.
            result.unfilled.push_back(level);
            continue;
        }
        const std::string& name = fonts.glyphs()[static_cast<std::size_t>(best->glyph)].name;
        const Signature& shape = measures.signatures[static_cast<std::size_t>(best->glyph)];
        for (std::size_t g = 0; g < blocked.size(); ++g) {
            // Blocking works on glyph numbers, so it holds for every board size and font. The
            // chosen glyph is named explicitly and does not rely on the overlap test.
            if (!blocked[g] && (static_cast<int>(g) == best->glyph ||
                                blockOverlap(measures.signatures[g], shape) >= kLookAlike)) {
                blocked[g] = true;
            }
        }
        for (Candidate& c : bySize[size]->candidates) {
            // This second test compares the finished pictures at this one size, where two glyphs
            // with different signatures can still come out nearly the same.
            if (!c.taken &&
                blockOverlap(c.rendering.grid.bits, best->rendering.grid.bits) >= kSameShape) {
                c.taken = true;
            }
        }
        recentWords.push_back(familyWords(name));
        // The oldest entry leaves when a thirteenth arrives, so a family stays barred for the next
        // 12 filled levels.
        if (static_cast<int>(recentWords.size()) > kFamilyWindow) {
            recentWords.pop_front();
        }
        result.levels.push_back(LevelPicture{level, name, best->rendering,
                                             ranks[static_cast<std::size_t>(best->glyph)]});
    }
    return result;
}

}  // namespace picturegen
