/*
 * Feeds ten made-up levels through curveBands and passes the resulting bands on to the table and
 * plot writers, so one set of numbers checks all three.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <vector>

#include "tools/levelgen/Curve.h"

namespace vantorelle::levelgen {
namespace {

TEST(CurveTest, BandsSumUpGradesAndEffort) {
    std::vector<LevelDifficulty> levels;
    // Levels 1-4: single clue; 5-8: pairs, one needing a what-if; 9-10: a short last band.
    for (int level = 1; level <= 10; ++level) {
        const int grade = level <= 4 ? 1 : (level == 8 ? 3 : (level <= 8 ? 2 : 3));
        // The last two values are the pair steps and the what-if steps. Effort adds them up, so
        // level 9 costs 9 + 2 = 11.
        levels.push_back({level, grade, level <= 4 ? 0 : level, grade == 3 ? 2 : 0});
    }
    const auto bands = curveBands(levels, 4);
    ASSERT_EQ(bands.size(), 3u);
    EXPECT_EQ(bands[0].first, 1);
    EXPECT_EQ(bands[0].last, 4);
    EXPECT_DOUBLE_EQ(bands[0].share[1], 1.0);
    EXPECT_DOUBLE_EQ(bands[0].medianEffort, 0.0);
    // Shares are indexed by grade: levels 5, 6 and 7 have grade 2, which is 3 of 4.
    EXPECT_DOUBLE_EQ(bands[1].share[2], 0.75);
    EXPECT_DOUBLE_EQ(bands[1].share[3], 0.25);
    EXPECT_DOUBLE_EQ(bands[1].medianPairs, 6.5);  // 5, 6, 7, 8
    EXPECT_EQ(bands[2].levels, 2);
    EXPECT_DOUBLE_EQ(bands[2].medianEffort, 11.5);  // 9 + 2, 10 + 2
    const std::string table = formatCurveTable(bands);
    EXPECT_NE(table.find("| 5-8 | 4 | 0 | 75 | 25 | 0 |"), std::string::npos) << table;

    // The process id keeps test runs at the same time from writing one file.
    const auto png = std::filesystem::temp_directory_path() /
                     ("levelgen-curve-" + std::to_string(::getpid()) + ".png");
    std::string error;
    ASSERT_TRUE(writeCurvePlot(bands, png.string(), error)) << error;
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
    std::filesystem::remove(png);
}

}  // namespace
}  // namespace vantorelle::levelgen
