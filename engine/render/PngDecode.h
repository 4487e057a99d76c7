#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

// No picture wider or taller than this is decoded: it could not become a texture on the phones
// the game runs on (the sheets keep to 2048, the side every GLES 3 GPU takes; 4096 is the most
// common limit), so a larger size is damage or a file made to exhaust memory.
inline constexpr std::uint32_t kMaxPictureSide = 4096;

// Whether `bytes` hold a PNG the game can draw, whatever its colour format: an intact header,
// no side beyond kMaxPictureSide, enough bytes to fill that many pixels at deflate's best
// ratio, and every chunk whole and intact up to IEND. Checked before any decoder allocates a
// picture from the header or reads a chunk.
bool isDrawablePng(std::string_view bytes);

// The quick way in for the PNGs the art pipeline makes (8-bit RGBA, not interlaced): the chunks
// are checked, the image data inflated by libdeflate in one go and unfiltered row by row into the
// one buffer that becomes the picture, premultiplied on the way. Large sheets with long runs of
// one colour inflate many times faster this way than through zlib's stream, and no second copy
// of the picture ever exists. False, leaving the outputs alone, for anything else (other
// formats, damage): Image then takes the general decoder.
// The size of a PNG decodeRgbaPng takes, without decoding it: its chunks are all there and
// intact. False for anything else.
bool probeRgbaPng(std::string_view bytes, int& width, int& height);

bool decodeRgbaPng(std::string_view bytes, int& width, int& height,
                   std::vector<std::uint8_t>& premultipliedRgba);

}  // namespace engine
