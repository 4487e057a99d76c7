#include "engine/render/PngDecode.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "engine/render/Image.h"

namespace engine {
namespace {

// PNG stores its numbers with the highest byte first, so 17 is written as 00 00 00 11 in hex.
void appendBigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += static_cast<char>((value >> shift) & 0xff);
    }
}

// The length counts the body only, while the checksum covers type and body but not the length. An
// empty `IEND` therefore has length 0 and a checksum over its four letters.
void appendChunk(std::string& out, const std::string& type, const std::string& body) {
    appendBigEndian(out, static_cast<std::uint32_t>(body.size()));
    const std::string typed = type + body;
    out += typed;
    appendBigEndian(
        out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()),
                                              static_cast<uInt>(typed.size()))));
}

// Picks the neighbour nearest to a + b - c, with ties going to a, then b; a decoder with another
// order would rebuild different pixels. For a = 10, b = 20, c = 12 the estimate is 18, the
// distances are 8, 2 and 6, and b wins. Plain ints are used because the estimate can leave the
// range of a byte.
std::uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return static_cast<std::uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// A PNG of straight-alpha pixels (4 or 3 bytes each), row y filtered with filters[y % size],
// its data split over IDAT chunks of at most `idatSize` bytes.
std::string encode(int width, int height, const std::vector<std::uint8_t>& pixels, int channels,
                   const std::vector<int>& filters, std::size_t idatSize = 1 << 20) {
    // Bytes in one row, without the filter byte that is put before it.
    const std::size_t stride = std::size_t(width) * channels;
    std::string filtered;
    for (int y = 0; y < height; ++y) {
        const int filter = filters[std::size_t(y) % filters.size()];
        filtered += static_cast<char>(filter);
        const std::uint8_t* row = pixels.data() + y * stride;
        // The first row has nothing above it and the first pixel nothing to its left; such
        // neighbours count as 0.
        const std::uint8_t* up = y > 0 ? row - stride : nullptr;
        for (std::size_t i = 0; i < stride; ++i) {
            // The left neighbour is the same channel of the previous pixel, hence a step of
            // `channels` bytes rather than one. All neighbours are read from the unfiltered
            // pixels, which is what a decoder has rebuilt by then.
            const int a = i >= std::size_t(channels) ? row[i - channels] : 0;
            const int b = up ? up[i] : 0;
            const int c = up && i >= std::size_t(channels) ? up[i - channels] : 0;
            const int predictor = filter == 1   ? a
                                  : filter == 2 ? b
                                  : filter == 3 ? (a + b) / 2
                                  : filter == 4 ? paeth(a, b, c)
                                                : 0;
            // The difference wraps modulo 256. A byte of 5 with predictor 10 is stored as 251, and
            // the decoder gets 251 + 10 = 261, which wraps back to 5.
            filtered += static_cast<char>(row[i] - predictor);
        }
    }
    // Starts as an upper bound for the buffer; `compress2` replaces it with the length really
    // written, and the resize below cuts off the rest.
    uLongf size = compressBound(static_cast<uLong>(filtered.size()));
    std::string compressed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(compressed.data()), &size,
              reinterpret_cast<const Bytef*>(filtered.data()), static_cast<uLong>(filtered.size()),
              9);
    compressed.resize(size);

    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    appendBigEndian(header, static_cast<std::uint32_t>(width));
    appendBigEndian(header, static_cast<std::uint32_t>(height));
    // Five single bytes: 8 bits per channel, colour type 6 for RGBA or 2 for RGB, then zeros for
    // compression, filter method and no interlacing. With width and height the header is 13 bytes
    // long.
    header += std::string{8, static_cast<char>(channels == 4 ? 6 : 2), 0, 0, 0};
    appendChunk(png, "IHDR", header);
    // An optional chunk that the decoder must step over. The explicit length of 12 keeps the zero
    // byte between keyword and text, where a plain C string would end.
    appendChunk(png, "tEXt", std::string("Comment\0test", 12));
    // Cuts fall anywhere in the compressed stream, so a decoder has to join the pieces before or
    // while inflating. `idatSize` must be above 0 or the loop would not advance.
    for (std::size_t at = 0; at < compressed.size(); at += idatSize) {
        appendChunk(png, "IDAT", compressed.substr(at, idatSize));
    }
    appendChunk(png, "IEND", "");
    return png;
}

// Noise, flat runs and transparent patches: every branch of the premultiplication.
std::vector<std::uint8_t> picture(int width, int height, int channels, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * channels);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const std::size_t pixel = i / channels;
        // Out of every 21 pixels the first 7 are flat and the next 14 are noise. Within flat runs,
        // pixels whose index divides by 5 are all zero and the others opaque white.
        const bool flat = (pixel / 7) % 3 == 0;
        pixels[i] = flat ? static_cast<std::uint8_t>(pixel % 5 == 0 ? 0 : 255)
                         : static_cast<std::uint8_t>(random());
    }
    return pixels;
}

std::vector<std::uint8_t> premultiplied(const std::vector<std::uint8_t>& straight) {
    std::vector<std::uint8_t> out = straight;
    for (std::size_t i = 0; i < out.size(); i += 4) {
        for (std::size_t c = 0; c < 3; ++c) {
            // Adding 127 before the division rounds to the nearest value: 200 at alpha 128 gives
            // (25600 + 127) / 255 = 100. Alpha itself stays as it is, and the step of 4 requires
            // RGBA input.
            out[i + c] = static_cast<std::uint8_t>((out[i + c] * out[i + 3] + 127) / 255);
        }
    }
    return out;
}

TEST(PngDecodeTest, EveryFilterGivesThePremultipliedPixels) {
    // Filters repeat down the rows: 17 x 9 uses 0 to 4 and then 0 to 3. The 64 x 33 case begins
    // with filter 4, which tries it on a row with nothing above, and chunks of 7 bytes force many
    // joins.
    const struct {
        int width, height;
        std::vector<int> filters;
        std::size_t idatSize;
    } cases[] = {
        {1, 1, {0}, 1 << 20}, {17, 9, {0, 1, 2, 3, 4}, 1 << 20}, {64, 33, {4, 3, 2, 1}, 100},
        {3, 40, {2}, 7},      {200, 5, {1, 4}, 1 << 20},
    };
    unsigned seed = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const std::vector<std::uint8_t> straight = picture(c.width, c.height, 4, seed++);
        const std::string png = encode(c.width, c.height, straight, 4, c.filters, c.idatSize);
        int width = 0, height = 0;
        std::vector<std::uint8_t> pixels;
        ASSERT_TRUE(decodeRgbaPng(png, width, height, pixels));
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(pixels, premultiplied(straight));
        // Image takes this way in and gives the same picture.
        Image image;
        ASSERT_TRUE(image.initWithData(png));
        EXPECT_EQ(image.getPixels(), pixels);
    }
}

TEST(PngDecodeTest, OtherFormatsAreLeftToTheGeneralDecoder) {
    const std::vector<std::uint8_t> rgb = picture(6, 4, 3, 9);
    const std::string png = encode(6, 4, rgb, 3, {0, 4});
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    EXPECT_FALSE(decodeRgbaPng(png, width, height, pixels));
    // A refusal must leave the outputs alone, so the caller can hand the data to another decoder.
    EXPECT_EQ(width, 0);
    Image image;
    ASSERT_TRUE(image.initWithData(png));
    EXPECT_EQ(image.getWidth(), 6);
    // Pixel (1, 2) has index 2 x 6 + 1 = 13, so its three bytes start at 39. RGB has no alpha; it
    // is filled in as 255, which leaves the colours unchanged by premultiplication.
    EXPECT_EQ(image.pixelAt(1, 2), (std::uint32_t(rgb[(2 * 6 + 1) * 3]) << 24) |
                                       (std::uint32_t(rgb[(2 * 6 + 1) * 3 + 1]) << 16) |
                                       (std::uint32_t(rgb[(2 * 6 + 1) * 3 + 2]) << 8) | 0xffu);
}

// Damaged files are refused, never read past their end, never half decoded.
TEST(PngDecodeTest, DamagedFilesAreRefused) {
    const std::vector<std::uint8_t> straight = picture(20, 12, 4, 5);
    // Chunks of 50 bytes give several `IDAT` borders for the cuts and changes below to hit.
    const std::string png = encode(20, 12, straight, 4, {0, 1, 2, 3, 4}, 50);
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    // Tries each shorter length, down to a file that lacks only the last byte of the final
    // checksum.
    for (std::size_t length = 0; length < png.size(); ++length) {
        EXPECT_FALSE(decodeRgbaPng(png.substr(0, length), width, height, pixels)) << length;
    }
    // The fixed seed makes the same 300 changes on each run, so a failure can be repeated.
    std::mt19937 random(3);
    for (int round = 0; round < 300; ++round) {
        std::string damaged = png;
        const std::size_t at = random() % damaged.size();
        // XOR with a value from 1 to 255 is never XOR with 0, so the byte is sure to change. A
        // CRC-32 catches any change confined to one byte of the data it covers.
        damaged[at] = static_cast<char>(damaged[at] ^ (1 + random() % 255));
        if (decodeRgbaPng(damaged, width, height, pixels)) {
            // Only a change the chunks cannot see may pass: none in this file.
            ADD_FAILURE() << "a changed byte at " << at << " went unnoticed";
        }
    }
    // The same vector went through all the calls above, so one check at the end shows that no
    // refused file left pixels behind.
    EXPECT_TRUE(pixels.empty());
}

// The general decoder is never handed a file it would read past the end of (its reader cannot
// tell the end and loops over the last chunk): a cut, a changed byte or a chunk longer than the
// file is refused before it.
TEST(PngDecodeTest, DamagedFilesNeverReachTheGeneralDecoder) {
    const std::vector<std::uint8_t> rgb = picture(9, 7, 3, 11);
    const std::string png = encode(9, 7, rgb, 3, {0, 1, 2, 3, 4}, 40);
    ASSERT_TRUE(isDrawablePng(png));
    Image image;
    for (std::size_t length = 0; length < png.size(); ++length) {
        EXPECT_FALSE(isDrawablePng(png.substr(0, length))) << length;
        EXPECT_FALSE(image.initWithData(png.substr(0, length))) << length;
    }
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        std::string damaged = png;
        const std::size_t at = random() % damaged.size();
        damaged[at] = static_cast<char>(damaged[at] ^ (1 + random() % 255));
        EXPECT_FALSE(image.initWithData(damaged)) << "a changed byte at " << at;
    }
    // The text chunk after the header claims more bytes than follow.
    std::string longChunk = png;
    const std::size_t text = longChunk.find("tEXt") - 4;
    longChunk[text] = '\x7f';
    EXPECT_FALSE(image.initWithData(longChunk));
    EXPECT_TRUE(image.isEmpty());
}

// A PNG whose header declares `width` x `height` in the given format and whose image data is
// `filtered` (the bytes of the rows with their filter bytes) compressed.
std::string declared(std::uint32_t width, std::uint32_t height, int depth, int colour,
                     const std::string& filtered) {
    std::string header;
    appendBigEndian(header, width);
    appendBigEndian(header, height);
    header += std::string{static_cast<char>(depth), static_cast<char>(colour), 0, 0, 0};
    uLongf size = compressBound(static_cast<uLong>(filtered.size()));
    std::string compressed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(compressed.data()), &size,
              reinterpret_cast<const Bytef*>(filtered.data()), static_cast<uLong>(filtered.size()),
              9);
    compressed.resize(size);
    std::string png = "\x89PNG\r\n\x1a\n";
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", compressed);
    appendChunk(png, "IEND", "");
    return png;
}

// The most this process ever held in memory, in KiB.
long peakKib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A header is believed only as far as the game could draw the picture and the file could fill
// it: a few bytes declaring a gigabyte of pixels cost no memory, whichever decoder would take
// the format.
TEST(PngDecodeTest, SizesBeyondTheDrawableOrTheDataAreRefusedBeforeAllocating) {
    const std::string oneRow(1 + 4 * 4097, '\0');
    const struct {
        const char* what;
        std::string png;
    } cases[] = {
        {"RGBA 16384 x 16384 from a few bytes", declared(16384, 16384, 8, 6, "\0\0\0\0\0")},
        {"RGB 16384 x 16384 (the general decoder)", declared(16384, 16384, 8, 2, "\0\0\0\0")},
        {"grey 1-bit 16384 x 16384", declared(16384, 16384, 1, 0, "\0\0\0")},
        {"RGBA 4096 x 4096 from a few bytes", declared(4096, 4096, 8, 6, "\0\0\0\0\0")},
        {"RGB 4096 x 4096 from a few bytes", declared(4096, 4096, 8, 2, "\0\0\0\0")},
        {"RGBA 4097 wide, every byte there", declared(4097, 1, 8, 6, oneRow)},
        {"RGBA 4097 high, every byte there", declared(1, 4097, 8, 6, std::string(4097 * 5, '\0'))},
    };
    const long before = peakKib();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_LT(c.png.size(), 1000u);
        int width = 0, height = 0;
        std::vector<std::uint8_t> pixels;
        EXPECT_FALSE(probeRgbaPng(c.png, width, height));
        EXPECT_FALSE(decodeRgbaPng(c.png, width, height, pixels));
        EXPECT_FALSE(isDrawablePng(c.png));
        Image image;
        EXPECT_FALSE(image.initWithData(c.png));
        EXPECT_TRUE(image.isEmpty());
    }
    // The smallest of these pictures would take 48 MiB.
    EXPECT_LT(peakKib() - before, 16 * 1024) << "KiB more at the peak";

    // At the limit, with its data, a picture decodes on either way in.
    const std::string edge = declared(4096, 1, 8, 6, '\0' + std::string(4 * 4096, '\x7f'));
    int width = 0, height = 0;
    EXPECT_TRUE(probeRgbaPng(edge, width, height));
    Image image;
    ASSERT_TRUE(image.initWithData(edge));
    EXPECT_EQ(image.getWidth(), 4096);
    const std::string grey = declared(1, 4096, 8, 0, std::string(2 * 4096, '\0'));
    ASSERT_TRUE(image.initWithData(grey));
    EXPECT_EQ(image.getHeight(), 4096);
}

}  // namespace
}  // namespace engine
