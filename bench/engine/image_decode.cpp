// Decoding the largest shipped sprite sheet (the full-HD map background, 3080x3332) as the
// renderer does before its first upload. Skips without the asset build's res/.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "engine/render/Image.h"
#include "engine/storage/FileUtils.h"

namespace {

std::string sheetBytes() {
    std::error_code error;
    std::filesystem::path dir = std::filesystem::read_symlink("/proc/self/exe", error);
    for (int up = 0; up < 6 && !dir.empty(); ++up) {
        dir = dir.parent_path();
        const auto sheet = dir / "res" / "fhd" / "texturemapbg.png";
        if (std::filesystem::exists(sheet)) {
            return engine::FileUtils::getInstance()->getDataFromFile(sheet.string());
        }
    }
    return {};
}

void BM_DecodeMapBackgroundSheet(benchmark::State& state) {
    const std::string bytes = sheetBytes();
    if (bytes.empty()) {
        state.SkipWithError("no res/fhd/texturemapbg.png in the build tree");
        return;
    }
    for (auto _ : state) {
        engine::Image image;
        if (!image.initWithData(bytes)) {
            state.SkipWithError("the sheet does not decode");
            break;
        }
        benchmark::DoNotOptimize(image.getPixels().data());
    }
}
BENCHMARK(BM_DecodeMapBackgroundSheet)->Unit(benchmark::kMillisecond);

}  // namespace
