#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Assign.h"
#include "Plan.h"
#include "SourceSet.h"
#include "SvgRaster.h"

namespace picturegen {

// What a picture shows, so one subject comes once in the whole set whichever set draws it:
// the set prefix, style and pose words dropped, the last word left ("sitting-dog",
// "dog-face" and "dog" are all "dog").
std::string subjectOf(const std::string& name);

// The kind of thing a picture shows (animal, food, vehicle, ...), "" when none is known;
// kinds must not come in runs.
std::string categoryOf(const std::string& name);

// The thing a reviewer saw, as one key whatever the spelling: lower case, words apart, each
// singular ("Flip-flops" and "flip flop" are one thing).
std::string seenThing(const std::string& seen);

// The kind of thing a reviewer saw: the subject of the phrase's last word ("cable car" is a
// car, "laughing face" a face).
std::string seenKind(const std::string& seen);

// Whether a picture shows a face, a head or a person, by its name's kind or by what the
// reviewer saw (`seen`, may be empty): these look alike at a glance and are spaced apart.
bool showsFaceOrFigure(const std::string& name, const std::string& seen);

// Faces and figures: at most one in any this many levels.
inline constexpr int kFaceGap = 40;

struct SourceOptions {
    // Pictures whose levels came out without a what-if step: kept off what-if levels.
    std::set<std::string> mild;
    // Pictures seen on review to read at a glance. When given, the only pictures used, each on
    // boards at least as large as the smallest it read on.
    std::map<std::string, Reviewed> reviewed;
    // Whether a picture can carry a level of the given difficulty (unique with every clue
    // shown and within the grade limit, pre-solve rule of the first levels); asked only of a
    // level's best candidate, then of the next.
    std::function<bool(int level, const Grid& grid, Difficulty difficulty)> accepts;
    int jobs = 1;
};

struct SourcePictureResult {
    int level = 0;
    std::string name;
    Rendering rendering;
    double complexity = 0;
    Difficulty difficulty;
};

struct SourceBuildResult {
    std::vector<SourcePictureResult> levels;
    std::vector<int> unfilled;
    std::vector<std::pair<std::string, int>> verdicts;
};

// Renders every picture at every board size of the plan, keeps the legible renderings that
// fill their board, and gives each level one: simple bold drawings first, detailed ones on
// the large late boards, no subject twice, no two drawings alike, no kind in runs.
SourceBuildResult buildSourceSet(const std::vector<SourcePicture>& pictures,
                                 const std::vector<std::optional<SvgMaster>>& masters,
                                 const Plan& plan, const Exclusions& exclusions,
                                 const SourceOptions& options);

// A drawing cut to one board: the verdict ("ok", "misfit", "blob", ...) and, when ok, the
// blocks and the share of the board the drawing's bounds fill.
struct BoardRendering {
    std::string verdict;
    Rendering rendering;
    double fill = 0;
};
BoardRendering renderOnBoard(const SvgMaster& master, Size size);

// Share of rows and of columns without a black block, the larger of the two.
double emptyLineShare(const Grid& grid);

}  // namespace picturegen
