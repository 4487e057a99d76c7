#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace picturegen {

struct Size {
    int width = 0;
    int height = 0;
    auto operator<=>(const Size&) const = default;
};

inline constexpr int kDefaultMaxGrade = 3;
inline constexpr int kGradePairs = 2;
inline constexpr int kGradeWhatIf = 3;

// Levels first..last take the listed sizes in turn (first level the first size, and so on) and
// may need deductions up to maxGrade (the solver's grades: 1 single clue, 2 pairs, 3 what-if).
struct PlanBand {
    int first = 0;
    int last = 0;
    std::vector<Size> sizes;
    int maxGrade = kDefaultMaxGrade;
    // mix=S/P/W: percent of the band's levels capped at single-clue steps, capped at pairs, and
    // made to need what-if steps; empty when the band has one grade limit for every level.
    std::vector<int> mix;
};

// What one level must need: its grade limit, and whether it is thinned for what-if steps.
struct Difficulty {
    int maxGrade = kDefaultMaxGrade;
    bool whatIf = false;
    auto operator<=>(const Difficulty&) const = default;
};

// The size schedule of the generated levels. Bands must follow each other without gaps.
struct Plan {
    std::vector<PlanBand> bands;

    int firstLevel() const { return bands.empty() ? 0 : bands.front().first; }
    int lastLevel() const { return bands.empty() ? -1 : bands.back().last; }
    // The board size of a level of the plan; {0, 0} outside it.
    Size sizeOf(int level) const;
    // Every size a level may take (a square and a portrait: the picture chooses); empty
    // outside the plan.
    std::vector<Size> sizesOf(int level) const;
    // The hardest deduction a level may need; 0 outside the plan.
    int maxGradeOf(int level) const;
    // The level's difficulty class. In a band with a mix the classes are spread evenly over
    // the band's levels, so the easier ones come as breathers between the harder.
    Difficulty difficultyOf(int level) const;
    std::vector<Size> distinctSizes() const;

    // Consecutive bands with one grade limit, merged: the generator runs once per run.
    struct GradeRun {
        int first = 0;
        int last = 0;
        int maxGrade = 0;
    };
    std::vector<GradeRun> gradeRuns() const;
};

// Lines "FIRST LAST WxH [WxH ...] [grade=G]"; '#' starts a comment, blank lines are skipped. On a
// fault the message names the line.
std::optional<Plan> parsePlan(std::string_view text, std::string* error);

std::optional<Plan> readPlan(const std::string& path, std::string* error);

}  // namespace picturegen
