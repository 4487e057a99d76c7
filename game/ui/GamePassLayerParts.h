#pragma once

// The pieces the level-complete, pause, settings and rate popups are built from, so that every
// popup draws its buttons, captions and switches the same way. Positions are in the content
// panel's coordinates (origin at its bottom-left corner, 620 wide).

#include <cstddef>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Geometry.h"
#include "engine/ui/ControlButton.h"

namespace engine {
class ControlButton;
class Label;
class Node;
}  // namespace engine

namespace vantorelle {

class WbControlSwitch;

namespace popup_parts {

inline constexpr engine::Color4B kBrightText{240, 240, 240, 255};
inline constexpr engine::Color4B kDimText{200, 200, 200, 255};
inline constexpr const char* kDividerFrame = "window-line.png";

// The localized text of a key (the key itself when the table lacks it).
std::string localized(const char* key);

// A label in the one system font.
engine::Label* label(const std::string& text, float size, const engine::Color4B& color);

// Adds the divider picture centred at `position`; a missing picture leaves a gap.
void addDivider(engine::Node* panel, const engine::Vec2& position);

// An icon over its caption, without background: 80 wide, the icon at the top, the localized
// caption (32, dim) at the bottom, 10 points between them. The caller adds the action.
engine::ControlButton* iconButton(const char* captionKey, const char* iconFrame);

// One icon button of a row: caption key, icon frame, the popup's action and the node name.
template <typename Popup>
struct IconButtonEntry {
    const char* caption;
    const char* icon;
    void (Popup::*action)(engine::Ref*, engine::Control::EventType);
    const char* name;
};

// The icon buttons side by side at height `y`, each centred in an equal share of the panel's
// width (three buttons stand at 1/6, 1/2 and 5/6 of it).
template <typename Popup, std::size_t N>
void addIconButtonRow(Popup* popup, engine::Node* panel, const IconButtonEntry<Popup> (&entries)[N],
                      float panelWidth, float y) {
    for (std::size_t i = 0; i < N; ++i) {
        engine::ControlButton* button = iconButton(entries[i].caption, entries[i].icon);
        button->setName(entries[i].name);
        button->addTarget(popup, entries[i].action, engine::Control::EventType::TouchUpInside);
        button->setPosition(engine::Vec2(panelWidth * (2 * i + 1) / (2 * N), y));
        panel->addChild(button);
    }
}

// The large choice picture over a bright caption (36), 20 points between them, as wide as the
// wider of the two: the share button of the level-complete popup and the rate prompt's.
engine::ControlButton* choiceButton(const char* captionKey);

// The music or sound switch: slide tracks of 132 x 48, the round thumb, bright "ON" and grey
// "OFF" captions; already showing `on`, so registering its action afterwards hears nothing of
// the construction. Null when a picture is missing.
WbControlSwitch* settingsSwitch(bool on);

// The row caption of a switch ("Music", "Sound").
engine::Label* switchCaption(const char* key);

// What the music and sound switches do with their new state: store the setting and tell the
// audio service. The click comes first for music; for sound it comes last, so turning effects
// off is itself nearly silent and turning them on is heard.
void applyMusicSwitch(bool on);
void applySoundSwitch(bool on);

// Where a node's position lies in the world, for the host's share sheet.
engine::Vec2 worldPositionOf(const engine::Node* node);

}  // namespace popup_parts
}  // namespace vantorelle
