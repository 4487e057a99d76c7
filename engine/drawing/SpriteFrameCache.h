#pragma once

#include <map>
#include <string>
#include <string_view>

#include "engine/core/RefPtr.h"
#include "engine/drawing/SpriteFrame.h"

namespace engine {

// Named frames from sprite-sheet plists. A sheet is an XML plist with a dictionary "frames"
// (name -> "frame" "{{x,y},{w,h}}", "offset" "{x,y}", "rotated", "sourceColorRect",
// "sourceSize" "{w,h}") and "metadata" ("format", "textureFileName", "size"). Main thread.
class SpriteFrameCache {
public:
    static SpriteFrameCache& getInstance();

    // Loads every frame of the sheet found through the search paths; its texture is
    // "metadata"."textureFileName" next to the plist (or the plist's name with ".png").
    // Returns the number of frames added: 0 for a missing or malformed sheet or a missing
    // texture, which adds nothing. A frame whose entry is malformed is skipped. Later sheets
    // replace frames of the same name.
    int addSpriteFramesWithFile(const std::string& plist);
    // The same for plist bytes and an already loaded texture.
    int addSpriteFramesWithData(std::string_view plistBytes, Texture* texture);

    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // Null, with a warning, when no frame has that name.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    bool hasSpriteFrame(const std::string& name) const { return frames_.count(name) > 0; }
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFrames();
    std::size_t getSpriteFrameCount() const { return frames_.size(); }

private:
    SpriteFrameCache() = default;

    std::map<std::string, RefPtr<SpriteFrame>> frames_;
};

// "{x,y}" and "{{x,y},{w,h}}" as sheets write them; false when the text is not of that form.
bool parseSheetPoint(std::string_view text, Vec2& point);
bool parseSheetRect(std::string_view text, Rect& rect);

}  // namespace engine
