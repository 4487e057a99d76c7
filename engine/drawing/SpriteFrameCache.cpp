/*
 * Reads sprite-sheet plists into a map of named frames and answers lookups by name. Loading by
 * file finds the sheet, works out and loads its texture, then passes the same bytes on to the
 * loader by data, which checks and stores each frame entry. A bad sheet ends the load before the
 * map is touched, while a bad entry costs only itself. Frames already in the map stay until they
 * are replaced or removed.
 */
#include "engine/drawing/SpriteFrameCache.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/TextureCache.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/Plist.h"

namespace engine {

namespace {

// The numbers of a brace-and-comma text in order, when it is made only of those.
bool parseNumbers(std::string_view text, std::vector<float>& numbers) {
    numbers.clear();
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '{' || c == '}' || c == ',' || c == ' ') {
            ++i;
            continue;
        }
        float value = 0;
        // from_chars stops at the first character that is not part of the number, and the loop
        // goes on from there. So "{12,-3}" yields 12 and -3, while "12px" fails at the p. The
        // finite check is needed because from_chars also accepts "inf" and "nan".
        const auto [end, error] =
            std::from_chars(text.data() + i, text.data() + text.size(), value);
        if (error != std::errc() || !std::isfinite(value)) {
            return false;
        }
        numbers.push_back(value);
        i = static_cast<std::size_t>(end - text.data());
    }
    return true;
}

const Variant* member(const VariantMap& map, const char* key) {
    auto found = map.find(key);
    return found == map.end() ? nullptr : &found->second;
}

}  // namespace

// Writes the point only on success, so a caller can preset a default and ignore the result, as the
// offset of a frame does.
bool parseSheetPoint(std::string_view text, Vec2& point) {
    std::vector<float> n;
    if (!parseNumbers(text, n) || n.size() != 2) {
        return false;
    }
    point = Vec2(n[0], n[1]);
    return true;
}

bool parseSheetRect(std::string_view text, Rect& rect) {
    std::vector<float> n;
    if (!parseNumbers(text, n) || n.size() != 4) {
        return false;
    }
    rect = Rect(n[0], n[1], n[2], n[3]);
    return true;
}

SpriteFrameCache& SpriteFrameCache::getInstance() {
    static SpriteFrameCache cache;
    return cache;
}

int SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    FileUtils& files = *FileUtils::getInstance();
    const std::string path = files.fullPathForFilename(plist);
    if (path.empty()) {
        logWarning("SpriteFrameCache: no sheet \"" + plist + "\"");
        return 0;
    }
    const std::string bytes = files.getDataFromFile(path);
    const std::optional<VariantMap> sheet = Plist::parseDictionary(bytes);
    if (!sheet) {
        logWarning("SpriteFrameCache: \"" + plist + "\" is not a sheet plist");
        return 0;
    }
    std::string textureName;
    if (const Variant* metadata = member(*sheet, "metadata");
        metadata && metadata->getType() == Variant::Type::Map) {
        if (const Variant* name = member(metadata->asMap(), "textureFileName")) {
            textureName = name->asString();
        }
    }
    if (textureName.empty()) {
        // "ui/hero.plist" gives "ui/hero.png". Without a dot, rfind returns npos and the whole
        // name is kept before ".png" is added.
        textureName = plist.substr(0, plist.rfind('.')) + ".png";
    }
    // The texture lies next to the sheet; a name with a folder is taken as it is.
    const std::string directory = path.substr(0, path.rfind('/') + 1);
    std::string texturePath = directory + textureName;
    // For the sheet "ui/hero.plist" without metadata, the first try is ".../ui/ui/hero.png". When
    // that does not exist, the plain "ui/hero.png" goes to the texture cache instead.
    if (!files.isFileExist(texturePath)) {
        texturePath = textureName;
    }
    Texture* texture = TextureCache::getInstance().addImage(texturePath);
    if (!texture) {
        return 0;
    }
    // The sheet is parsed a second time there; the parse above served only to reject a bad sheet
    // early and to learn the texture's name.
    return addSpriteFramesWithData(bytes, texture);
}

int SpriteFrameCache::addSpriteFramesWithData(std::string_view plistBytes, Texture* texture) {
    if (!texture) {
        return 0;
    }
    const std::optional<VariantMap> sheet = Plist::parseDictionary(plistBytes);
    if (!sheet) {
        return 0;
    }
    const Variant* frames = member(*sheet, "frames");
    if (!frames || frames->getType() != Variant::Type::Map) {
        logWarning("SpriteFrameCache: a sheet without \"frames\"");
        return 0;
    }
    const Rect bounds(0, 0, float(texture->getPixelsWide()), float(texture->getPixelsHigh()));
    int added = 0;
    for (const auto& [name, entry] : frames->asMap()) {
        if (entry.getType() != Variant::Type::Map) {
            continue;
        }
        const VariantMap& fields = entry.asMap();
        const Variant* frameText = member(fields, "frame");
        Rect rect;
        if (!frameText || !parseSheetRect(frameText->asString(), rect) || rect.size.isEmpty()) {
            logWarning("SpriteFrameCache: frame \"" + name + "\" has no valid \"frame\"");
            continue;
        }
        const Variant* rotatedValue = member(fields, "rotated");
        const bool rotated = rotatedValue && rotatedValue->asBool();
        // The region in the texture is turned for a rotated frame; it must lie inside.
        const Size stored = rotated ? Size(rect.size.height, rect.size.width) : rect.size;
        // A rotated 30x10 picture takes 10 across and 30 down. At x 85 in a texture 100 wide it
        // ends at 95 and fits, though unrotated it would reach 115 and be skipped.
        if (rect.getMinX() < 0 || rect.getMinY() < 0 ||
            rect.getMinX() + stored.width > bounds.getMaxX() ||
            rect.getMinY() + stored.height > bounds.getMaxY()) {
            logWarning("SpriteFrameCache: frame \"" + name + "\" lies outside its texture");
            continue;
        }
        Vec2 offset;
        if (const Variant* offsetText = member(fields, "offset")) {
            parseSheetPoint(offsetText->asString(), offset);
        }
        Size original = rect.size;
        if (const Variant* sourceText = member(fields, "sourceSize")) {
            Vec2 size;
            // Both sides must be positive. Otherwise the frame keeps the size of its own rectangle
            // as the untrimmed size.
            if (parseSheetPoint(sourceText->asString(), size) && size.x > 0 && size.y > 0) {
                original = Size(size.x, size.y);
            }
        }
        // The map's reference keeps the autoreleased frame alive. An entry that replaces one of
        // the same name still counts as added, so the result can exceed the growth of the map.
        frames_[name] = SpriteFrame::create(texture, rect, rotated, offset, original);
        ++added;
    }
    return added;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (frame) {
        frames_[name] = frame;
    }
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto found = frames_.find(name);
    if (found == frames_.end()) {
        logWarning("SpriteFrameCache: no frame \"" + name + "\"");
        return nullptr;
    }
    // The pointer is borrowed from the cache. A caller that holds it beyond a removal or
    // replacement of that name needs its own reference.
    return found->second.get();
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    frames_.erase(name);
}

void SpriteFrameCache::removeSpriteFrames() {
    frames_.clear();
}

}  // namespace engine
