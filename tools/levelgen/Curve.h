#pragma once

// The difficulty curve of a level set: grades and effort per level, summed up by bands of
// levels as a table and a plot.

#include <string>
#include <vector>

namespace vantorelle::levelgen {

struct LevelDifficulty {
    int level = 0;  // from 1
    int grade = 0;  // 1 to 4 (see Solver.h); 0 for a level that is not unique
    int pairSteps = 0;
    int whatIfSteps = 0;
};

struct CurveBand {
    int first = 0;
    int last = 0;
    int levels = 0;
    double share[5] = {0, 0, 0, 0, 0};  // by grade 0 to 4
    double medianPairs = 0;
    double medianWhatIfs = 0;
    double medianEffort = 0;  // pair steps plus what-if steps
};

// Bands of `bandSize` consecutive levels, the last one possibly shorter.
std::vector<CurveBand> curveBands(const std::vector<LevelDifficulty>& levels, int bandSize);

// One line per band: range, level count, grade shares in percent, median effort.
std::string formatCurveTable(const std::vector<CurveBand>& bands);

// The curve as a PNG: grade shares stacked per band, the median effort as a line.
bool writeCurvePlot(const std::vector<CurveBand>& bands, const std::string& path,
                    std::string& error);

}  // namespace vantorelle::levelgen
