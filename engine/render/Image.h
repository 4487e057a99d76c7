#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A picture in main memory: RGBA, 8 bits a channel, rows top to bottom. Decoding needs no GPU,
// so sizes and layouts are the same with and without a window.
class Image {
public:
    Image() = default;
    Image(int width, int height, std::vector<std::uint8_t> rgba, bool premultiplied);

    // Decodes PNG from a file found through the search paths or from bytes. Colours are
    // premultiplied by alpha on load. False, leaving the image empty, when the file is missing,
    // does not decode, or declares a picture larger than the game can draw or than its data
    // can fill (refused before anything is allocated for it).
    bool initWithFile(const std::string& filename);
    bool initWithData(std::string_view bytes);

    // The picture as PNG bytes; empty when the image is empty or encoding fails.
    std::string encodePng() const;
    // Writes encodePng() atomically to `fullPath` (used as given). False when not written.
    bool savePng(const std::string& fullPath) const;

    bool isEmpty() const { return width_ <= 0 || height_ <= 0; }
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    const std::vector<std::uint8_t>& getPixels() const { return pixels_; }
    std::vector<std::uint8_t>& getPixels() { return pixels_; }
    // True when colours are stored multiplied by alpha.
    bool hasPremultipliedAlpha() const { return premultiplied_; }

    // The RGBA value at (x, y), y from the top.
    std::uint32_t pixelAt(int x, int y) const;

    // Whether compressed images whose data comes premultiplied are taken as such (the
    // game sets it at launch); decoded PNGs are premultiplied here whatever the switch says.
    static void setCompressedImagesHavePremultipliedAlpha(bool premultiplied);
    static bool compressedImagesHavePremultipliedAlpha();

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;
    bool premultiplied_ = false;
};

}  // namespace engine
