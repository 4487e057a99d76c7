/*
 * Parses the level schedule and answers what size and difficulty a level has. parsePlan turns each
 * line into a band and refuses gaps, overlaps and bands without sizes, and the lookups build on
 * those rules. A lookup finds the band that holds the level and works from the level's position in
 * it, so the same level gets the same answer in any order of calls. Levels outside the plan get
 * empty or zero values.
 */
#include "Plan.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

namespace picturegen {

Size Plan::sizeOf(int level) const {
    for (const PlanBand& band : bands) {
        if (level >= band.first && level <= band.last) {
            // In a band from 11 with two sizes, levels 11, 12 and 13 take sizes 0, 1 and 0. The
            // band needs at least one size, or the remainder would divide by zero.
            return band.sizes[static_cast<std::size_t>(level - band.first) % band.sizes.size()];
        }
    }
    return {};
}

std::vector<Size> Plan::sizesOf(int level) const {
    for (const PlanBand& band : bands) {
        if (level >= band.first && level <= band.last) {
            return band.sizes;
        }
    }
    return {};
}

int Plan::maxGradeOf(int level) const {
    return difficultyOf(level).maxGrade;
}

Difficulty Plan::difficultyOf(int level) const {
    for (const PlanBand& band : bands) {
        if (level < band.first || level > band.last) {
            continue;
        }
        // Without a mix the band's limit holds for all its levels, and none is marked for what-if,
        // even at grade 3.
        if (band.mix.empty()) {
            return Difficulty{band.maxGrade, false};
        }
        // Largest remainder, level by level: each class gets its share of every prefix of the
        // band as closely as whole levels allow.
        const int total = band.mix[0] + band.mix[1] + band.mix[2];
        std::vector<int> given(3, 0);
        int chosen = 0;
        // Replays the choices from the start of the band up to this level, so no state is kept
        // between calls; the cost grows with the position in the band.
        for (int at = band.first; at <= level; ++at) {
            const int k = at - band.first + 1;
            double bestLack = -1e9;
            for (int c = 0; c < 3; ++c) {
                // The lack is the share due after k levels less what was given. With 50/30/20,
                // level one has lacks 0.5, 0.3, 0.2 and takes class 0; level two has 0, 0.6, 0.4
                // and takes class 1; level three has 0.5, -0.1, 0.6 and takes class 2.
                const double lack = static_cast<double>(band.mix[c]) * k / total - given[c];
                // A class with no share is never picked, and the strict comparison gives a tie to
                // the easier class.
                if (band.mix[c] > 0 && lack > bestLack) {
                    bestLack = lack;
                    chosen = c;
                }
            }
            ++given[chosen];
        }
        // Classes 0 to 2 become grades 1 to 3, and just the last one asks for what-if steps.
        return Difficulty{chosen + 1, chosen == 2};
    }
    return Difficulty{0, false};
}

std::vector<Size> Plan::distinctSizes() const {
    // The set drops repeats and sorts by width, then height.
    std::set<Size> sizes;
    for (const PlanBand& band : bands) {
        sizes.insert(band.sizes.begin(), band.sizes.end());
    }
    return {sizes.begin(), sizes.end()};
}

std::vector<Plan::GradeRun> Plan::gradeRuns() const {
    std::vector<GradeRun> runs;
    for (const PlanBand& band : bands) {
        // Bands follow on without gaps, so moving the end of the run is enough to merge. The
        // comparison uses the band's maxGrade; a mix plays no part in it.
        if (!runs.empty() && runs.back().maxGrade == band.maxGrade) {
            runs.back().last = band.last;
        } else {
            runs.push_back(GradeRun{band.first, band.last, band.maxGrade});
        }
    }
    return runs;
}

namespace {

std::optional<Size> parseSize(const std::string& token) {
    Size size;
    char x = 0;
    std::istringstream in(token);
    // Reading the height must reach the end of the token, so "15x20" passes and "15x20a" does not.
    // Sides run from 1 to 200.
    if (!(in >> size.width >> x >> size.height) || x != 'x' || !in.eof() || size.width < 1 ||
        size.height < 1 || size.width > 200 || size.height > 200) {
        return std::nullopt;
    }
    return size;
}

}  // namespace

std::optional<Plan> parsePlan(std::string_view text, std::string* error) {
    Plan plan;
    std::istringstream in{std::string(text)};
    std::string line;
    int lineNumber = 0;
    auto fail = [&](const std::string& why) {
        if (error != nullptr) {
            *error = "plan line " + std::to_string(lineNumber) + ": " + why;
        }
        return std::nullopt;
    };
    while (std::getline(in, line)) {
        ++lineNumber;
        // Without a '#' find returns npos, and substr then keeps the whole line.
        line = line.substr(0, line.find('#'));
        std::istringstream fields(line);
        PlanBand band;
        // A failed read means either a line with nothing on it, which is skipped, or text where
        // the first level should be, which is a fault.
        if (!(fields >> band.first)) {
            if (line.find_first_not_of(" \t\r") == std::string::npos) {
                continue;
            }
            return fail("expected FIRST LAST WxH...");
        }
        if (!(fields >> band.last) || band.last < band.first || band.first < 1) {
            return fail("expected a level range FIRST LAST with 1 <= FIRST <= LAST");
        }
        std::string token;
        while (fields >> token) {
            if (token.rfind("grade=", 0) == 0) {
                const std::string value = token.substr(6);
                if (value.size() != 1 || value[0] < '1' || value[0] > '3') {
                    return fail("bad grade '" + value + "' (want 1, 2 or 3)");
                }
                band.maxGrade = value[0] - '0';
                continue;
            }
            // Options and sizes may stand in any order, and a repeated mix or grade replaces the
            // earlier one.
            if (token.rfind("mix=", 0) == 0) {
                std::istringstream parts(token.substr(4));
                int single = -1, pair = -1, whatIf = -1;
                char s1 = 0, s2 = 0;
                if (!(parts >> single >> s1 >> pair >> s2 >> whatIf) || s1 != '/' || s2 != '/' ||
                    !parts.eof() || single < 0 || pair < 0 || whatIf < 0 ||
                    single + pair + whatIf != 100) {
                    return fail("bad mix '" + token + "' (want mix=S/P/W adding up to 100)");
                }
                band.mix = {single, pair, whatIf};
                continue;
            }
            auto size = parseSize(token);
            if (!size) {
                return fail("bad size '" + token + "' (want WxH)");
            }
            band.sizes.push_back(*size);
        }
        if (band.sizes.empty()) {
            return fail("no sizes");
        }
        // The first band may start at any level from 1; each later one must start right after its
        // predecessor, so 1 to 10 is followed by 11.
        if (!plan.bands.empty() && band.first != plan.bands.back().last + 1) {
            return fail("levels must follow on from line before (expected " +
                        std::to_string(plan.bands.back().last + 1) + ")");
        }
        plan.bands.push_back(std::move(band));
    }
    if (plan.bands.empty()) {
        lineNumber = 0;
        return fail("no bands");
    }
    return plan;
}

std::optional<Plan> readPlan(const std::string& path, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        if (error != nullptr) {
            *error = "cannot read " + path;
        }
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parsePlan(text.str(), error);
}

}  // namespace picturegen
