#pragma once

// TextPages: small rasterised texts share a few large textures (pages), so that the labels of
// a scene draw from one texture and batch into one draw call with each other. A text gets a
// region of a page for as long as its handle lives; a freed region is reused by the next text
// of about its height, and a page that holds nothing any more goes. Texts too large for a page
// keep a texture of their own (add gives null).

#include <memory>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/RefPtr.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"

namespace engine {

class TextPages {
public:
    // Pages are this many pixels square; texts up to half as wide and a quarter as high go in.
    static constexpr int kPageSize = 1024;

    class Region;

    static TextPages& getInstance();

    // Copies the (premultiplied) picture into a page; null when it is too large or empty.
    std::unique_ptr<Region> add(const Image& image);

    // Pages in use, for tests and benchmarks.
    std::size_t getPageCount() const { return pages_.size(); }

    struct Slot {
        int x, width;
        bool used;
    };
    struct Shelf {
        int y, height;
        // Left to right, covering [0, end).
        std::vector<Slot> slots;
        int end = 0;
    };
    struct Page {
        RefPtr<Texture> texture;
        std::vector<Shelf> shelves;
        int bottom = 0;
        int used = 0;
    };

private:
    TextPages() = default;
    bool place(Page& page, int width, int height, std::size_t& shelf, int& x);
    void release(Page* page, std::size_t shelf, int x);

    std::vector<std::unique_ptr<Page>> pages_;
};

// One text's place on a page; the place is freed with the handle.
class TextPages::Region {
public:
    ~Region();
    Region(const Region&) = delete;
    Region& operator=(const Region&) = delete;

    Texture* getTexture() const { return page_->texture.get(); }
    // The text's pixels on the page (top-left origin).
    const Rect& getPixelRect() const { return rect_; }

private:
    friend class TextPages;
    Region(TextPages& owner, Page* page, std::size_t shelf, int x, const Rect& rect)
        : owner_(owner), page_(page), shelf_(shelf), x_(x), rect_(rect) {}

    TextPages& owner_;
    Page* page_;
    std::size_t shelf_;
    int x_;
    Rect rect_;
};

}  // namespace engine
