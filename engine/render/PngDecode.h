#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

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
