// Generator time per level by board size, on one thread. Counters: median_ms and worst_ms per
// level, clues kept per level (mean).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "BenchSets.h"
#include "tools/levelgen/Generator.h"

namespace {

using namespace vantorelle::levelgen;

// Eight blob pictures per size are drawn before timing, from a seed that depends on the board area
// (4642 for 20x20), so repeated runs work on the same pictures.
void BM_Generate(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    Random random(4242 + width * height);
    std::vector<Picture> pictures;
    for (int at = 0; at < 8; ++at) {
        Picture picture;
        picture.name = "bench";
        picture.width = width;
        picture.height = height;
        picture.bits = bench::blobPicture(width, height, random);
        pictures.push_back(std::move(picture));
    }
    std::vector<double> times;
    double clues = 0;
    int made = 0;
    for (auto _ : state) {
        for (const Picture& picture : pictures) {
            const auto start = std::chrono::steady_clock::now();
            const GenerateResult result = generateLevel(picture, {1, 3});
            // Every call is timed, also one that ends without a level; the mean of clues below
            // counts successful calls only.
            times.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
            if (result.status == GenerateStatus::kOk) {
                clues += result.clueCount;
                ++made;
            }
        }
    }
    // Sorting puts the worst time last and the median at half the size: with eight times that is
    // index 4, the upper of the two middle ones.
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["worst_ms"] = times.back();
    state.counters["clues"] = made > 0 ? clues / made : 0;
}
// One iteration is a full pass over the eight pictures, so each size reports on eight times.
BENCHMARK(BM_Generate)
    ->Args({10, 10})
    ->Args({20, 20})
    ->Args({30, 30})
    ->Args({30, 40})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
