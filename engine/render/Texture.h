#pragma once

#include <cstdint>
#include <future>
#include <string>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/render/Image.h"

namespace engine {

class Texture;

// Whoever holds a texture's GPU copy (the GL renderer): told when the texture goes, so the copy
// is freed with it.
class TextureGpuOwner {
public:
    virtual void releaseGpuTexture(Texture& texture) = 0;

protected:
    ~TextureGpuOwner() = default;
};

// A picture to draw from. The pixels stay in main memory; the renderer uploads them on first
// use, so a texture is complete without a GPU and its size is always known.
class Texture : public Ref {
public:
    // Null when the image is empty. A texture made from a file (`sourcePath`, resolved) gives
    // its pixels up once they are on the GPU and reads the file again if they are needed again
    // (a new renderer); others keep their pixels.
    static Texture* create(Image image, std::string sourcePath = {});
    // A texture of a picture file whose size is already known: the file is decoded only when
    // the renderer first needs the pixels, and given up again after the upload. Until then
    // getImage() is empty; headless runs never decode it at all.
    static Texture* createFromFile(int width, int height, bool premultiplied,
                                   std::string sourcePath);
    // The same with the first decoding already under way elsewhere: the renderer waits for it
    // instead of reading the file.
    static Texture* createFromFile(int width, int height, bool premultiplied,
                                   std::string sourcePath, std::future<Image> decoding);
    ~Texture() override;

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    // In points: pixels divided by the director's content scale factor.
    Size getContentSize() const;
    bool hasPremultipliedAlpha() const { return premultiplied_; }
    // The pixels; empty while only the GPU holds them (see create).
    const Image& getImage() const { return image_; }
    const std::string& getSourcePath() const { return source_; }

    // Smooth (linear) sampling, the default; off gives nearest-pixel sampling.
    void setAntiAliased(bool smooth) { antiAliased_ = smooth; }
    bool isAntiAliased() const { return antiAliased_; }

    // An opaque white pixel whose neighbours are opaque white too, kept free for solid colours:
    // the renderer draws solid rectangles from it, so they join this texture's batches.
    void setWhiteTexel(int x, int y) {
        whiteTexelX_ = x;
        whiteTexelY_ = y;
    }
    bool hasWhiteTexel() const { return whiteTexelX_ >= 0; }
    int getWhiteTexelX() const { return whiteTexelX_; }
    int getWhiteTexelY() const { return whiteTexelY_; }

    // For pictures that change in parts after the upload (a page of texts): copies `image` into
    // the pixels with its top-left corner at (x, y), after clearing the rectangle `clear` to
    // transparent; the renderer brings the changed rows to the GPU before the next draw. Only
    // for textures that keep their pixels (made without a source file).
    void writePixels(const Rect& clear, int x, int y, const Image& image);
    // For the renderer: the rectangle (pixels, top-left origin) changed since the GPU copy was
    // made; false when nothing changed. takeDirtyRect also forgets it.
    bool takeDirtyRect(int& x, int& y, int& width, int& height);

    // For the renderer: the GPU name of the uploaded copy, 0 before upload.
    std::uint32_t getGpuName() const { return gpuName_; }
    void setGpuName(std::uint32_t name, TextureGpuOwner* owner) {
        gpuName_ = name;
        gpuOwner_ = owner;
    }
    // For the renderer: the pixels to upload (read again from the source file when they were
    // given up; empty if that fails), and giving them up after the upload.
    const Image& pixelsForUpload();
    void releasePixelsAfterUpload();

private:
    Texture(Image image, std::string source);
    Texture(int width, int height, bool premultiplied, std::string source);

    Image image_;
    std::future<Image> decoding_;
    std::string source_;
    int width_ = 0;
    int height_ = 0;
    bool premultiplied_ = false;
    bool antiAliased_ = true;
    int whiteTexelX_ = -1, whiteTexelY_ = -1;
    std::uint32_t gpuName_ = 0;
    TextureGpuOwner* gpuOwner_ = nullptr;
    // The changed rectangle, empty when dirtyRight_ <= dirtyLeft_.
    int dirtyLeft_ = 0, dirtyTop_ = 0, dirtyRight_ = 0, dirtyBottom_ = 0;
};

}  // namespace engine
