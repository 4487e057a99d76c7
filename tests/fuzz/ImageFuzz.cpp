// The picture decoders on any bytes: what is accepted is no larger than the game can draw, its
// pixels are all there, and the quick decoder's probe tells the size the decoding gives.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/render/Image.h"
#include "engine/render/PngDecode.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    int probedWidth = 0, probedHeight = 0;
    const bool probed = engine::probeRgbaPng(bytes, probedWidth, probedHeight);
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    if (engine::decodeRgbaPng(bytes, width, height, pixels)) {
        FUZZ_CHECK(probed && width == probedWidth && height == probedHeight);
        FUZZ_CHECK(pixels.size() == std::size_t(width) * std::size_t(height) * 4);
    }
    engine::Image image;
    if (!image.initWithData(bytes)) {
        FUZZ_CHECK(image.isEmpty());
        return 0;
    }
    FUZZ_CHECK(engine::isDrawablePng(bytes));
    FUZZ_CHECK(image.getWidth() <= int(engine::kMaxPictureSide) &&
               image.getHeight() <= int(engine::kMaxPictureSide));
    FUZZ_CHECK(image.getPixels().size() ==
               std::size_t(image.getWidth()) * std::size_t(image.getHeight()) * 4);
    return 0;
}
