#include "engine/render/PngDecode.h"

#include <libdeflate.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace engine {

namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::size_t kPixelBytes = 4;
// Deflate's best case: a 258-byte match in two bits. No stream inflates further.
constexpr std::uint64_t kMaxInflateRatio = 1032;

// PNG integers are big-endian; building them from single bytes works whatever the host's byte
// order or the pointer's alignment.
std::uint32_t bigEndian(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           std::uint32_t(p[3]);
}

// Lets unique_ptr free the inflater on every return path.
struct DecompressorFree {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// Picks whichever of left (a), above (b) and upper left (c) is closest to a + b - c. For 10, 20,
// 12 the target is 18 with distances 8, 2, 6, so 20 wins. Ties go to a, then b; the format fixes
// that order, and changing it would corrupt pictures.
inline std::uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) {
        return static_cast<std::uint8_t>(a);
    }
    return static_cast<std::uint8_t>(pb <= pc ? b : c);
}

// Undoes one row's filter; `prior` is the row above, unfiltered (zeros for the first row).
bool unfilter(int filter, const std::uint8_t* raw, const std::uint8_t* prior, std::uint8_t* out,
              std::size_t length) {
    // Stepping back this many bytes reaches the same channel of the pixel to the left. In the
    // cases below the casts wrap sums modulo 256, as the format demands: 200 + 100 gives 44.
    const std::size_t bpp = kPixelBytes;
    switch (filter) {
        case 0:
            std::memcpy(out, raw, length);
            return true;
        case 1:
            for (std::size_t i = 0; i < length; ++i) {
                // The left neighbour is read from `out`, already unfiltered; the first pixel has
                // none and counts it as 0.
                out[i] = static_cast<std::uint8_t>(raw[i] + (i >= bpp ? out[i - bpp] : 0));
            }
            return true;
        case 2:
            for (std::size_t i = 0; i < length; ++i) {
                out[i] = static_cast<std::uint8_t>(raw[i] + prior[i]);
            }
            return true;
        case 3:
            for (std::size_t i = 0; i < length; ++i) {
                const int left = i >= bpp ? out[i - bpp] : 0;
                // The sum stays an int until halved, so 255 + 255 averages to 255 instead of
                // wrapping first.
                out[i] = static_cast<std::uint8_t>(raw[i] + ((left + prior[i]) >> 1));
            }
            return true;
        case 4:
            // With left and upper left both 0 the predictor always picks the byte above, so the
            // first pixel needs no paeth call.
            for (std::size_t i = 0; i < bpp && i < length; ++i) {
                out[i] = static_cast<std::uint8_t>(raw[i] + prior[i]);
            }
            for (std::size_t i = bpp; i < length; ++i) {
                out[i] = static_cast<std::uint8_t>(raw[i] +
                                                   paeth(out[i - bpp], prior[i], prior[i - bpp]));
            }
            return true;
        default:
            return false;
    }
}

// Colours multiplied by alpha, rounded as Image does for every decoded picture.
void premultiply(const std::uint8_t* in, std::uint8_t* out, std::size_t length) {
    for (std::size_t i = 0; i < length; i += kPixelBytes) {
        const unsigned a = in[i + 3];
        // A shortcut with the same result, since (x * 255 + 127) / 255 is x. The memcpy needs `in`
        // and `out` not to overlap.
        if (a == 255) {
            std::memcpy(out + i, in + i, kPixelBytes);
            continue;
        }
        for (std::size_t c = 0; c < 3; ++c) {
            out[i + c] = static_cast<std::uint8_t>((in[i + c] * a + 127) / 255);
        }
        out[i + 3] = static_cast<std::uint8_t>(a);
    }
}

bool sidesFit(std::uint32_t w, std::uint32_t h) {
    return w > 0 && h > 0 && w <= kMaxPictureSide && h <= kMaxPictureSide;
}

// Walks the chunks of an 8-bit RGBA PNG, checking each one's CRC; the image data is gathered
// into `compressed` when given. False for other formats and for damage.
bool readChunks(std::string_view bytes, std::uint32_t& w, std::uint32_t& h,
                std::string* compressed) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    if (size < sizeof kSignature || std::memcmp(data, kSignature, sizeof kSignature) != 0) {
        return false;
    }
    bool header = false, end = false, imageData = false;
    std::uint64_t imageDataBytes = 0;
    for (std::size_t at = sizeof kSignature; !end;) {
        if (size - at < 12) {
            return false;
        }
        const std::uint32_t length = bigEndian(data + at);
        if (length > size - at - 12) {
            return false;
        }
        const unsigned char* type = data + at + 4;
        const unsigned char* body = data + at + 8;
        if (libdeflate_crc32(0, type, length + 4) != bigEndian(body + length)) {
            return false;
        }
        const std::string_view name(reinterpret_cast<const char*>(type), 4);
        if (!header) {
            // IHDR first: 8-bit colour with alpha, standard compression and filters, no
            // interlacing.
            if (name != "IHDR" || length != 13 || body[8] != 8 || body[9] != 6 || body[10] != 0 ||
                body[11] != 0 || body[12] != 0) {
                return false;
            }
            w = bigEndian(body);
            h = bigEndian(body + 4);
            if (!sidesFit(w, h)) {
                return false;
            }
            header = true;
        } else if (name == "IDAT") {
            imageData = true;
            imageDataBytes += length;
            if (compressed) {
                compressed->append(reinterpret_cast<const char*>(body), length);
            }
        } else if (name == "IEND") {
            end = true;
        } else if ((type[0] & 0x20) == 0) {
            // An unknown critical chunk (PLTE has no place in this format either).
            return false;
        }
        at += std::size_t(length) + 12;
    }
    // The filtered rows must come out of the image data: a header promising more pixels than
    // it could inflate to is refused before its picture is allocated.
    const std::uint64_t filtered = std::uint64_t(h) * (std::uint64_t(w) * kPixelBytes + 1);
    return imageData && filtered <= imageDataBytes * kMaxInflateRatio;
}

}  // namespace

bool isDrawablePng(std::string_view bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    // The signature, then IHDR: length, type, 13 bytes, CRC.
    constexpr std::size_t kHeaderEnd = sizeof kSignature + 8 + 13 + 4;
    if (bytes.size() < kHeaderEnd || std::memcmp(data, kSignature, sizeof kSignature) != 0) {
        return false;
    }
    const unsigned char* chunk = data + sizeof kSignature;
    if (bigEndian(chunk) != 13 || std::memcmp(chunk + 4, "IHDR", 4) != 0 ||
        libdeflate_crc32(0, chunk + 4, 17) != bigEndian(chunk + 21)) {
        return false;
    }
    const unsigned char* body = chunk + 8;
    const std::uint32_t w = bigEndian(body);
    const std::uint32_t h = bigEndian(body + 4);
    const unsigned depth = body[8];
    const unsigned colour = body[9];
    const bool small = depth == 1 || depth == 2 || depth == 4 || depth == 8;
    const bool whole = depth == 8 || depth == 16;
    unsigned channels = 0;
    bool depthValid = false;
    switch (colour) {
        case 0:  // grey
            channels = 1;
            depthValid = small || depth == 16;
            break;
        case 3:  // palette indices
            channels = 1;
            depthValid = small;
            break;
        case 2:  // RGB
        case 4:  // grey and alpha
        case 6:  // RGBA
            channels = colour == 2 ? 3 : colour == 4 ? 2 : 4;
            depthValid = whole;
            break;
        default:
            break;
    }
    if (!depthValid || !sidesFit(w, h)) {
        return false;
    }
    // Interlaced or not, every pixel's bits are in the inflated data.
    const std::uint64_t leastInflated = std::uint64_t(w) * h * channels * depth / 8;
    if (leastInflated > std::uint64_t(bytes.size()) * kMaxInflateRatio) {
        return false;
    }
    // Every chunk whole and intact up to IEND. libpng's reader is handed a stream that cannot
    // say it ran out: reading past the end it would go on with the bytes read last, looping
    // over the same chunk for ever.
    for (std::size_t at = sizeof kSignature;;) {
        if (bytes.size() - at < 12) {
            return false;
        }
        const std::uint32_t length = bigEndian(data + at);
        if (length > bytes.size() - at - 12 ||
            libdeflate_crc32(0, data + at + 4, length + 4) != bigEndian(data + at + 8 + length)) {
            return false;
        }
        if (std::memcmp(data + at + 4, "IEND", 4) == 0) {
            return true;
        }
        at += std::size_t(length) + 12;
    }
}

bool probeRgbaPng(std::string_view bytes, int& width, int& height) {
    std::uint32_t w = 0, h = 0;
    if (!readChunks(bytes, w, h, nullptr)) {
        return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

bool decodeRgbaPng(std::string_view bytes, int& width, int& height,
                   std::vector<std::uint8_t>& premultipliedRgba) {
    // Locals, because readChunks may set the size and still fail on a later chunk.
    std::uint32_t w = 0, h = 0;
    std::string compressed;
    if (!readChunks(bytes, w, h, &compressed)) {
        return false;
    }

    const std::size_t stride = std::size_t(w) * kPixelBytes;
    // Each row is preceded by one filter byte: 2 x 3 pixels give a stride of 8 and 3 * 9 = 27
    // bytes.
    const std::size_t filtered = std::size_t(h) * (stride + 1);
    std::unique_ptr<libdeflate_decompressor, DecompressorFree> inflater(
        libdeflate_alloc_decompressor());
    if (!inflater) {
        return false;
    }
    // Inflated into the picture's own buffer; each row then moves down into its final place
    // (row y starts y + 1 bytes earlier than its filtered form, so nothing unread is
    // overwritten).
    std::vector<std::uint8_t> pixels(filtered);
    std::size_t inflated = 0;
    // The stream must fill the buffer exactly: too much data makes libdeflate fail, and too little
    // is caught by comparing `inflated`.
    if (libdeflate_zlib_decompress(inflater.get(), compressed.data(), compressed.size(),
                                   pixels.data(), filtered, &inflated) != LIBDEFLATE_SUCCESS ||
        inflated != filtered) {
        return false;
    }
    std::vector<std::uint8_t> prior(stride, 0), row(stride);
    for (std::size_t y = 0; y < h; ++y) {
        const std::uint8_t* raw = pixels.data() + y * (stride + 1);
        if (!unfilter(raw[0], raw + 1, prior.data(), row.data(), stride)) {
            return false;
        }
        // For that 2 x 3 picture, row 1 is read from byte 9 and lands in bytes 8 to 15, while row
        // 2 still waits at byte 18.
        premultiply(row.data(), pixels.data() + y * stride, stride);
        // The row just unfiltered, not yet multiplied, becomes the one above; the old buffer is
        // fully overwritten next time.
        prior.swap(row);
    }
    // Drops the tail left by the removed filter bytes, one per row: 27 bytes become 24.
    pixels.resize(std::size_t(h) * stride);
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    premultipliedRgba = std::move(pixels);
    return true;
}

}  // namespace engine
