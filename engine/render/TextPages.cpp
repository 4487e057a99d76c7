#include "engine/render/TextPages.h"

#include <algorithm>

namespace engine {

namespace {

// A transparent pixel right of and below every text keeps smooth sampling from picking up a
// neighbour's edge.
constexpr int kGap = 1;

// Shelves are kept to heights in steps of this, so texts of about one size share them.
constexpr int kHeightStep = 4;

// The bottom rows of a page hold no text: a 3 x 3 block of opaque white in the corner gives solid
// colours a pixel to draw from (its centre, whose neighbours are white too under smooth
// sampling), and a transparent row keeps it apart from the texts above.
constexpr int kWhiteBlock = 3;
constexpr int kTextRows = TextPages::kPageSize - kWhiteBlock - 1;

RefPtr<Texture> newPage() {
    constexpr int size = TextPages::kPageSize;
    std::vector<std::uint8_t> pixels(std::size_t(size) * size * 4, 0);
    for (int y = size - kWhiteBlock; y < size; ++y) {
        std::fill_n(pixels.begin() + std::ptrdiff_t(y) * size * 4, kWhiteBlock * 4, 255);
    }
    RefPtr<Texture> page = Texture::create(Image(size, size, std::move(pixels), true));
    if (page) {
        page->setWhiteTexel(kWhiteBlock / 2, size - 1 - kWhiteBlock / 2);
    }
    return page;
}

}  // namespace

TextPages& TextPages::getInstance() {
    // Never destroyed: labels still alive at exit give their regions back to it.
    static TextPages* pages = new TextPages();
    return *pages;
}

std::unique_ptr<TextPages::Region> TextPages::add(const Image& image) {
    if (image.isEmpty()) {
        return nullptr;
    }
    const int width = image.getWidth() + kGap;
    const int height = (image.getHeight() + kGap + kHeightStep - 1) / kHeightStep * kHeightStep;
    if (width > kPageSize / 2 || height > kPageSize / 4) {
        return nullptr;
    }
    Page* page = nullptr;
    std::size_t shelf = 0;
    int x = 0;
    for (const std::unique_ptr<Page>& candidate : pages_) {
        if (place(*candidate, width, height, shelf, x)) {
            page = candidate.get();
            break;
        }
    }
    if (!page) {
        auto fresh = std::make_unique<Page>();
        fresh->texture = newPage();
        if (!fresh->texture || !place(*fresh, width, height, shelf, x)) {
            return nullptr;
        }
        page = fresh.get();
        pages_.push_back(std::move(fresh));
    }
    const int y = page->shelves[shelf].y;
    page->texture->writePixels(Rect(float(x), float(y), float(width), float(height)), x, y, image);
    ++page->used;
    return std::unique_ptr<Region>(
        new Region(*this, page, shelf, x,
                   Rect(float(x), float(y), float(image.getWidth()), float(image.getHeight()))));
}

bool TextPages::place(Page& page, int width, int height, std::size_t& shelf, int& x) {
    for (std::size_t s = 0; s < page.shelves.size(); ++s) {
        Shelf& candidate = page.shelves[s];
        // Low texts do not take a tall shelf's room.
        if (candidate.height < height || candidate.height > height + height / 4 + kHeightStep) {
            continue;
        }
        for (std::size_t i = 0; i < candidate.slots.size(); ++i) {
            Slot& slot = candidate.slots[i];
            if (slot.used || slot.width < width) {
                continue;
            }
            if (slot.width > width) {
                candidate.slots.insert(candidate.slots.begin() + std::ptrdiff_t(i) + 1,
                                       Slot{slot.x + width, slot.width - width, false});
            }
            candidate.slots[i].width = width;
            candidate.slots[i].used = true;
            shelf = s;
            x = candidate.slots[i].x;
            return true;
        }
        if (kPageSize - candidate.end >= width) {
            candidate.slots.push_back(Slot{candidate.end, width, true});
            x = candidate.end;
            candidate.end += width;
            shelf = s;
            return true;
        }
    }
    if (kTextRows - page.bottom < height) {
        return false;
    }
    page.shelves.push_back(Shelf{page.bottom, height, {Slot{0, width, true}}, width});
    page.bottom += height;
    shelf = page.shelves.size() - 1;
    x = 0;
    return true;
}

void TextPages::release(Page* page, std::size_t shelf, int x) {
    Shelf& row = page->shelves[shelf];
    auto slot =
        std::find_if(row.slots.begin(), row.slots.end(), [x](const Slot& s) { return s.x == x; });
    if (slot == row.slots.end() || !slot->used) {
        return;
    }
    slot->used = false;
    // Neighbouring free slots become one; free room at the shelf's end goes back to it.
    if (auto next = slot + 1; next != row.slots.end() && !next->used) {
        slot->width += next->width;
        slot = row.slots.erase(next) - 1;
    }
    if (slot != row.slots.begin() && !(slot - 1)->used) {
        (slot - 1)->width += slot->width;
        slot = row.slots.erase(slot) - 1;
    }
    if (slot + 1 == row.slots.end()) {
        row.end = slot->x;
        row.slots.erase(slot);
    }
    if (--page->used > 0) {
        return;
    }
    // An empty page goes unless it is the last one, which starts afresh.
    if (pages_.size() > 1) {
        pages_.erase(
            std::find_if(pages_.begin(), pages_.end(),
                         [page](const std::unique_ptr<Page>& p) { return p.get() == page; }));
    } else {
        page->shelves.clear();
        page->bottom = 0;
    }
}

TextPages::Region::~Region() {
    owner_.release(page_, shelf_, x_);
}

}  // namespace engine
