// measureText for both text rasterisers: the remembered sizes in front of their layouts.

#include <string>
#include <unordered_map>

#include "engine/render/TextLayoutSize.h"
#include "engine/render/TextRasterizer.h"

namespace engine {

namespace {

// Sizes of the texts measured lately: a scene built again (the level map, every time it is
// shown) measures the same texts again. Bounded; forgotten all at once when full.
constexpr std::size_t kMeasuredTexts = 8192;

std::unordered_map<std::string, Size>& measured() {
    thread_local std::unordered_map<std::string, Size> sizes;
    return sizes;
}

std::string measureKey(const std::string& text, const TextStyle& style) {
    std::string key = style.fontName;
    key += '\0';
    for (float value : {style.fontSize, style.width, style.height}) {
        key.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    key += static_cast<char>(style.alignment);
    key += static_cast<char>(style.verticalAlignment);
    key += text;
    return key;
}

}  // namespace

Size measureText(const std::string& text, const TextStyle& style) {
    if (text.empty()) {
        return {};
    }
    auto& sizes = measured();
    std::string key = measureKey(text, style);
    if (auto found = sizes.find(key); found != sizes.end()) {
        return found->second;
    }
    const Size size = detail::layOutTextSize(text, style);
    if (sizes.size() >= kMeasuredTexts) {
        sizes.clear();
    }
    sizes.emplace(std::move(key), size);
    return size;
}

void forgetMeasuredTexts() {
    measured().clear();
}

namespace detail {

bool hasCjk(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (length == 3 && i + 2 < text.size()) {
            const unsigned code = (lead & 0x0Fu) << 12 |
                                  (static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6 |
                                  (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
            if ((code >= 0x3000 && code <= 0x9FFF) || (code >= 0xFF00 && code <= 0xFFEF)) {
                return true;
            }
        }
        i += static_cast<std::size_t>(length);
    }
    return false;
}

}  // namespace detail

}  // namespace engine
