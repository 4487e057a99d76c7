#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "FontSet.h"
#include "Plan.h"
#include "Threshold.h"

namespace picturegen {

// Picture names (or '*' patterns) never to use: brand marks, abstract layout symbols, and
// glyphs found illegible on review.
struct Exclusions {
    std::vector<std::string> patterns;

    bool excludes(const std::string& name) const;
    // The shortest board side a "PATTERN@N" entry allows the picture on (N), 0 when none does:
    // a picture that reads only with room.
    int minSide(const std::string& name) const;
};

// Lines of names or patterns; '#' starts a comment.
Exclusions parseExclusions(const std::string& text);

// A picture seen on review: the shorter side of the smallest board it read on at a glance,
// and what the reviewer named it before knowing its name.
struct Reviewed {
    int side = 0;
    std::string seen;
    bool operator==(const Reviewed&) const = default;
};

// Reviewed pictures: "NAME SIDE [WHAT WAS SEEN]" lines; '#' starts a comment. Empty with a
// message naming the line on a fault (a missing or unreadable side, a name given twice).
std::optional<std::map<std::string, Reviewed>> parseReviewed(const std::string& text,
                                                             std::string* error);

// The picture chosen for one level.
struct LevelPicture {
    int level = 0;
    std::string name;
    Rendering rendering;
    double complexity = 0;  // rank of the glyph's detail among all glyphs, 0 simplest to 1
};

struct BuildResult {
    std::vector<LevelPicture> levels;  // one per level of the plan, in level order
    std::vector<int> unfilled;         // levels no glyph could serve
    std::string error;                 // set when the set could not be built at all
    std::vector<std::pair<std::string, int>> verdicts;  // how many renderings got each verdict
};

// Renders every glyph at every board size of the plan, keeps the legible renderings and gives
// each level one picture: simple glyphs on the first levels, detailed ones towards the end, no
// glyph twice, no two pictures alike at one size, and no glyph family (arrows, batteries, ...)
// repeated within a few levels. `jobs` renders sizes on that many threads; the result does not
// depend on it.
BuildResult buildPictureSet(const FontSet& fonts, const Plan& plan, const Exclusions& exclusions,
                            int jobs);

// The words of a picture name that say what it shows, for the variety rule: direction and
// style words ("left", "outline") are left out.
std::vector<std::string> familyWords(const std::string& name);

}  // namespace picturegen
