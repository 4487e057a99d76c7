#include "Plan.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

namespace picturegen {

Size Plan::sizeOf(int level) const {
    for (const PlanBand& band : bands) {
        if (level >= band.first && level <= band.last) {
            return band.sizes[static_cast<std::size_t>(level - band.first) % band.sizes.size()];
        }
    }
    return {};
}

int Plan::maxGradeOf(int level) const {
    for (const PlanBand& band : bands) {
        if (level >= band.first && level <= band.last) {
            return band.maxGrade;
        }
    }
    return 0;
}

std::vector<Size> Plan::distinctSizes() const {
    std::set<Size> sizes;
    for (const PlanBand& band : bands) {
        sizes.insert(band.sizes.begin(), band.sizes.end());
    }
    return {sizes.begin(), sizes.end()};
}

std::vector<Plan::GradeRun> Plan::gradeRuns() const {
    std::vector<GradeRun> runs;
    for (const PlanBand& band : bands) {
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
        line = line.substr(0, line.find('#'));
        std::istringstream fields(line);
        PlanBand band;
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
            auto size = parseSize(token);
            if (!size) {
                return fail("bad size '" + token + "' (want WxH)");
            }
            band.sizes.push_back(*size);
        }
        if (band.sizes.empty()) {
            return fail("no sizes");
        }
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
