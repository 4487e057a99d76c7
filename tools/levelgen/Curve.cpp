/*
 * Condenses per-level difficulty into bands and shows them as a Markdown table or a PNG chart.
 * curveBands does the arithmetic once, and both outputs read the resulting CurveBand values, so
 * they agree on shares and medians. Grade 0 is kept apart in the band but drawn and printed
 * together with grade 4. The plot is drawn back to front: bars, effort line, then axes and labels.
 */
#include "tools/levelgen/Curve.h"

#include <cairo.h>

#include <algorithm>
#include <cstdio>

namespace vantorelle::levelgen {
namespace {

// Takes a copy because it sorts. An even count averages the middle two, so 3 and 4 give 3.5.
double median(std::vector<int> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2.0;
}

}  // namespace

std::vector<CurveBand> curveBands(const std::vector<LevelDifficulty>& levels, int bandSize) {
    std::vector<CurveBand> bands;
    // A band size of 0 would never advance the loop, and a negative one would step wrongly.
    bandSize = std::max(1, bandSize);
    for (std::size_t start = 0; start < levels.size();
         start += static_cast<std::size_t>(bandSize)) {
        // 25 levels in bands of 10 give 10, 10 and 5; `end` is one past the band's last level.
        const std::size_t end = std::min(levels.size(), start + static_cast<std::size_t>(bandSize));
        CurveBand band;
        band.first = levels[start].level;
        band.last = levels[end - 1].level;
        band.levels = static_cast<int>(end - start);
        std::vector<int> pairs, whatIfs, effort;
        for (std::size_t at = start; at < end; ++at) {
            const LevelDifficulty& l = levels[at];
            // Each level adds 1/n, so the five shares sum to 1 apart from rounding. The clamp
            // keeps an odd grade inside the array.
            band.share[std::clamp(l.grade, 0, 4)] += 1.0 / band.levels;
            pairs.push_back(l.pairSteps);
            whatIfs.push_back(l.whatIfSteps);
            effort.push_back(l.pairSteps + l.whatIfSteps);
        }
        band.medianPairs = median(pairs);
        band.medianWhatIfs = median(whatIfs);
        // Taken over per-level sums, not by adding the two medians: pairs 0, 0, 9 with what-ifs 9,
        // 0, 0 have medians 0 and 0, yet the efforts 9, 0, 9 have median 9.
        band.medianEffort = median(effort);
        bands.push_back(band);
    }
    return bands;
}

std::string formatCurveTable(const std::vector<CurveBand>& bands) {
    std::string out =
        "| levels | n | single % | pair % | what-if % | guess % | median pairs | median what-ifs "
        "| median effort |\n|---|---|---|---|---|---|---|---|---|\n";
    char line[256];
    for (const CurveBand& b : bands) {
        // Shares are fractions, hence the factor 100. Grade 0 joins the guess column so that the
        // four percentages account for the whole band.
        std::snprintf(
            line, sizeof line, "| %d-%d | %d | %.0f | %.0f | %.0f | %.0f | %.1f | %.1f | %.1f |\n",
            b.first, b.last, b.levels, 100 * b.share[1], 100 * b.share[2], 100 * b.share[3],
            100 * (b.share[4] + b.share[0]), b.medianPairs, b.medianWhatIfs, b.medianEffort);
        out += line;
    }
    return out;
}

bool writeCurvePlot(const std::vector<CurveBand>& bands, const std::string& path,
                    std::string& error) {
    constexpr int kWidth = 1200;
    constexpr int kHeight = 560;
    constexpr double kLeft = 70, kRight = 70, kTop = 50, kBottom = 60;
    const double plotW = kWidth - kLeft - kRight;
    const double plotH = kHeight - kTop - kBottom;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 13);

    // Grades: single clue, pair, what-if, guess or not unique.
    const double colours[4][3] = {
        {0.62, 0.80, 0.95}, {0.98, 0.75, 0.35}, {0.85, 0.30, 0.30}, {0.2, 0.2, 0.2}};
    const double barW = bands.empty() ? 0 : plotW / bands.size();
    // Starting at 1 keeps the scaling below from dividing by zero when no band has any effort.
    double maxEffort = 1;
    for (const CurveBand& b : bands) {
        maxEffort = std::max(maxEffort, b.medianEffort);
    }
    for (std::size_t i = 0; i < bands.size(); ++i) {
        const CurveBand& b = bands[i];
        const double parts[4] = {b.share[1], b.share[2], b.share[3], b.share[4] + b.share[0]};
        // Cairo's y grows downwards, so stacking starts at the bottom edge and each part moves y
        // up by its height.
        double y = kTop + plotH;
        for (int g = 0; g < 4; ++g) {
            const double h = parts[g] * plotH;
            cairo_set_source_rgb(cr, colours[g][0], colours[g][1], colours[g][2]);
            // Half a unit is left free on either side, which separates neighbouring bars by one
            // pixel.
            cairo_rectangle(cr, kLeft + i * barW + 0.5, y - h, barW - 1, h);
            cairo_fill(cr);
            y -= h;
        }
    }
    // Median effort, on the right-hand axis.
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.4);
    cairo_set_line_width(cr, 2.5);
    for (std::size_t i = 0; i < bands.size(); ++i) {
        const double x = kLeft + (i + 0.5) * barW;
        // Scaled so that the largest median touches the top: with a maximum of 20, an effort of 5
        // lies at 50 + 450 - 112.5 = 387.5.
        const double y = kTop + plotH - bands[i].medianEffort / maxEffort * plotH;
        i == 0 ? cairo_move_to(cr, x, y) : cairo_line_to(cr, x, y);
    }
    cairo_stroke(cr);

    // Axes and labels.
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, kLeft, kTop, plotW, plotH);
    cairo_stroke(cr);
    char text[64];
    // One set of ticks serves both axes: percent on the left, the same fraction of maxEffort on
    // the right, so a maximum of 40 reads 0, 10, 20, 30, 40.
    for (int p = 0; p <= 100; p += 25) {
        const double y = kTop + plotH - p / 100.0 * plotH;
        std::snprintf(text, sizeof text, "%d%%", p);
        cairo_move_to(cr, kLeft - 45, y + 4);
        cairo_show_text(cr, text);
        std::snprintf(text, sizeof text, "%.0f", maxEffort * p / 100.0);
        cairo_move_to(cr, kLeft + plotW + 8, y + 4);
        cairo_show_text(cr, text);
    }
    // Thins out the labels: 25 bands give a step of 2 and 13 labels, while fewer than 20 bands are
    // all labelled.
    for (std::size_t i = 0; i < bands.size(); i += std::max<std::size_t>(1, bands.size() / 10)) {
        std::snprintf(text, sizeof text, "%d", bands[i].first);
        cairo_move_to(cr, kLeft + i * barW, kTop + plotH + 18);
        cairo_show_text(cr, text);
    }
    cairo_move_to(cr, kLeft, kTop + plotH + 42);
    cairo_show_text(cr, "level (bands)");
    cairo_set_font_size(cr, 15);
    cairo_move_to(cr, kLeft, 30);
    cairo_show_text(
        cr,
        "Hardest step by band (share of levels) and median effort (pair + what-if steps, line)");
    const char* names[4] = {"single clue", "pair", "what-if", "guess"};
    cairo_set_font_size(cr, 13);
    for (int g = 0; g < 4; ++g) {
        const double x = kLeft + 640 + g * 110;
        cairo_set_source_rgb(cr, colours[g][0], colours[g][1], colours[g][2]);
        cairo_rectangle(cr, x, kTop + plotH + 30, 14, 14);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_move_to(cr, x + 18, kTop + plotH + 42);
        cairo_show_text(cr, names[g]);
    }
    cairo_destroy(cr);
    // Cairo keeps errors in its objects and ignores later drawing on them, so a surface that
    // failed earlier is reported here as well. The status is fetched before the surface is
    // released.
    const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace vantorelle::levelgen
