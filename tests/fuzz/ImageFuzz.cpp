// The picture decoders on any bytes: what is accepted is no larger than the game can draw, its
// pixels are all there, and the quick decoder's probe tells the size the decoding gives. Each
// input is tried as it is and with the CRC of every whole chunk made right, so the mutations
// reach the decoding behind the checksums.

#include <zlib.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Image.h"
#include "engine/render/PngDecode.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

std::uint32_t bigEndian(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           std::uint32_t(p[3]);
}

std::string withCrcsMadeRight(std::string_view bytes) {
    std::string fixed(bytes);
    auto* data = reinterpret_cast<unsigned char*>(fixed.data());
    for (std::size_t at = 8; at + 12 <= fixed.size();) {
        const std::uint32_t length = bigEndian(data + at);
        if (length > fixed.size() - at - 12) {
            break;
        }
        const auto crc = static_cast<std::uint32_t>(crc32(0, data + at + 4, length + 4));
        for (int i = 0; i < 4; ++i) {
            data[at + 8 + length + i] = static_cast<unsigned char>(crc >> (24 - 8 * i));
        }
        at += std::size_t(length) + 12;
    }
    return fixed;
}

void decode(std::string_view bytes) {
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
        return;
    }
    FUZZ_CHECK(engine::isDrawablePng(bytes));
    FUZZ_CHECK(image.getWidth() <= int(engine::kMaxPictureSide) &&
               image.getHeight() <= int(engine::kMaxPictureSide));
    FUZZ_CHECK(image.getPixels().size() ==
               std::size_t(image.getWidth()) * std::size_t(image.getHeight()) * 4);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    decode(bytes);
    decode(withCrcsMadeRight(bytes));
    return 0;
}
