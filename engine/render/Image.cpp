/*
 * Turns PNG bytes into RGBA pixels premultiplied by alpha, and back into PNG. Loading from a file
 * reads the bytes and hands them to the in-memory decoder, which checks them, tries the fast RGBA
 * route and falls back to SDL_image for other layouts. Both routes leave the same kind of pixels,
 * so callers need not know which one ran. Saving divides the alpha out of a copy, encodes it into
 * a string and writes that string atomically.
 */
#include "engine/render/Image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/PngDecode.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/FileUtils.h"

namespace engine {

namespace {

bool compressedPremultiplied = false;

// An SDL stream that appends everything written to a string (SDL has no growable memory one).
SDL_RWops* openStringWriter(std::string& out) {
    SDL_RWops* ops = SDL_AllocRW();
    if (!ops) {
        return nullptr;
    }
    ops->type = SDL_RWOPS_UNKNOWN;
    // Only the address is kept, so the string must outlive the stream.
    ops->hidden.unknown.data1 = &out;
    ops->size = [](SDL_RWops* self) -> Sint64 {
        return static_cast<Sint64>(static_cast<std::string*>(self->hidden.unknown.data1)->size());
    };
    ops->seek = [](SDL_RWops* self, Sint64, int whence) -> Sint64 {
        // libpng only asks where it is; the writer is append-only.
        if (whence != RW_SEEK_END && whence != RW_SEEK_CUR) {
            return -1;
        }
        return static_cast<Sint64>(static_cast<std::string*>(self->hidden.unknown.data1)->size());
    };
    ops->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    ops->write = [](SDL_RWops* self, const void* data, size_t size, size_t count) -> size_t {
        static_cast<std::string*>(self->hidden.unknown.data1)
            ->append(static_cast<const char*>(data), size * count);
        // SDL counts objects here, not bytes.
        return count;
    };
    ops->close = [](SDL_RWops* self) -> int {
        SDL_FreeRW(self);
        return 0;
    };
    return ops;
}

}  // namespace

Image::Image(int width, int height, std::vector<std::uint8_t> rgba, bool premultiplied)
    : width_(width), height_(height), pixels_(std::move(rgba)), premultiplied_(premultiplied) {
    // A 2 x 3 picture needs exactly 24 bytes; any other count leaves the image empty.
    if (width_ <= 0 || height_ <= 0 ||
        pixels_.size() !=
            static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4) {
        *this = Image();
    }
}

bool Image::initWithFile(const std::string& filename) {
    const std::string bytes = FileUtils::getInstance()->getDataFromFile(filename);
    if (bytes.empty()) {
        logWarning("Image: cannot read \"" + filename + "\"");
        *this = Image();
        return false;
    }
    if (!initWithData(bytes)) {
        logWarning("Image: cannot decode \"" + filename + "\"");
        return false;
    }
    return true;
}

bool Image::initWithData(std::string_view bytes) {
    *this = Image();
    // PNG is the one format the game has; the size a header declares is checked before either
    // decoder allocates the picture.
    if (!isDrawablePng(bytes)) {
        return false;
    }
    // A refusal leaves the members as the reset above made them, so the general route starts from
    // an empty image.
    if (decodeRgbaPng(bytes, width_, height_, pixels_)) {
        premultiplied_ = true;
        return true;
    }
    SDL_RWops* in = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The 1 makes SDL_image close the stream even when decoding fails.
    SDL_Surface* decoded = in ? IMG_LoadTyped_RW(in, 1, "PNG") : nullptr;
    if (!decoded) {
        return false;
    }
    // RGBA32 means bytes in R, G, B, A order on either endianness; grey and palette pictures are
    // widened to it.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(decoded);
    if (!rgba) {
        return false;
    }
    width_ = rgba->w;
    height_ = rgba->h;
    pixels_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4);
    SDL_LockSurface(rgba);
    // Row by row, because a surface's pitch may exceed width * 4.
    for (int y = 0; y < height_; ++y) {
        std::memcpy(pixels_.data() + static_cast<std::size_t>(y) * width_ * 4,
                    static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch,
                    static_cast<std::size_t>(width_) * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    // Premultiplied colours filter without dark fringes at transparent edges.
    for (std::size_t i = 0; i < pixels_.size(); i += 4) {
        const unsigned a = pixels_[i + 3];
        for (std::size_t c = 0; c < 3; ++c) {
            // Colour 200 at alpha 128 gives (25600 + 127) / 255 = 100. The rounding must match
            // premultiply() in PngDecode.cpp, or the two routes would differ.
            pixels_[i + c] = static_cast<std::uint8_t>((pixels_[i + c] * a + 127) / 255);
        }
    }
    premultiplied_ = true;
    return true;
}

std::string Image::encodePng() const {
    if (isEmpty()) {
        return {};
    }
    // PNG holds straight alpha.
    std::vector<std::uint8_t> straight = pixels_;
    if (premultiplied_) {
        for (std::size_t i = 0; i < straight.size(); i += 4) {
            const unsigned a = straight[i + 3];
            for (std::size_t c = 0; c < 3; ++c) {
                // Stored 100 at alpha 128 gives (25500 + 64) / 128 = 199, so a round trip can lose
                // a step. Alpha 0 would divide by zero, and the cap holds colours edited above
                // their alpha.
                straight[i + c] = a == 0 ? 0
                                         : static_cast<std::uint8_t>(std::min(
                                               255u, (straight[i + c] * 255u + a / 2) / a));
            }
        }
    }
    // The surface borrows these pixels, so `straight` must live until it is freed.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(straight.data(), width_, height_, 32,
                                                              width_ * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        return {};
    }
    std::string out;
    SDL_RWops* writer = openStringWriter(out);
    const int result = writer ? IMG_SavePNG_RW(surface, writer, 1) : -1;
    SDL_FreeSurface(surface);
    if (result != 0) {
        return {};
    }
    return out;
}

bool Image::savePng(const std::string& fullPath) const {
    const std::string png = encodePng();
    // A failed encode stops here, before the target file is touched.
    return !png.empty() && writeFileAtomically(fullPath, png);
}

std::uint32_t Image::pixelAt(int x, int y) const {
    // Outside the picture the answer is 0, the same as a fully transparent black pixel.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return 0;
    }
    const std::uint8_t* p = pixels_.data() + (static_cast<std::size_t>(y) * width_ + x) * 4;
    // Red lands in the top byte: 0x11, 0x22, 0x33, 0x44 become 0x11223344.
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           p[3];
}

void Image::setCompressedImagesHavePremultipliedAlpha(bool premultiplied) {
    compressedPremultiplied = premultiplied;
}

bool Image::compressedImagesHavePremultipliedAlpha() {
    return compressedPremultiplied;
}

}  // namespace engine
