// Laying out and rasterising a system-font label of 40 characters with Pango / Cairo (no GPU):
// Latin text, Chinese text (font fallback), and a wrapped two-line box.

#include <benchmark/benchmark.h>

#include <string>

#include "engine/render/TextRasterizer.h"

namespace {

using namespace engine;

void rasterize(benchmark::State& state, const std::string& text, float width) {
    TextStyle style;
    style.fontName = "HelveticaNeue-Light";
    style.fontSize = 32;
    style.width = width;
    for (auto _ : state) {
        Image image = rasterizeText(text, style);
        benchmark::DoNotOptimize(image.getPixels().data());
    }
}

void BM_LabelLatin40(benchmark::State& state) {
    rasterize(state, "Tap a block to make it black, tap again.", 0);
}
void BM_LabelChinese40(benchmark::State& state) {
    rasterize(state,
              "点击方块把它涂黑再点一次标记为白色点击方块把它涂黑再点一次标记为白色一次标记完成",
              0);
}
void BM_LabelWrapped40(benchmark::State& state) {
    rasterize(state, "Tap a block to make it black, tap again.", 300);
}

BENCHMARK(BM_LabelLatin40)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_LabelChinese40)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_LabelWrapped40)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
