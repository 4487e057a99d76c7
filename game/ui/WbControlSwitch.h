#pragma once

#include <cstdint>

#include "engine/ui/Control.h"

namespace engine {
class Label;
}  // namespace engine

namespace vantorelle {

class WbControlSwitchNode;

// The two-state slide switch of the settings: a tap flips it, a drag moves the thumb and the
// release point decides (on from the middle of the track rightwards), and the thumb then slides
// to its end. It sends only the value-changed event, once for each change of state, at the
// moment the state changes (not when the slide ends); users read isOn in their action. A new
// switch is on; users set the stored state before registering, so building sends them nothing.
class WbControlSwitch : public engine::Control {
public:
    static constexpr float kSlideDuration = 0.2f;
    // The tag of the sliding tween on the switch node.
    static constexpr int kSlideTag = 0x5711;
    static constexpr std::uint8_t kEnabledOpacity = 255;
    static constexpr std::uint8_t kDisabledOpacity = 128;

    // Null when a picture is missing; the captions are optional.
    static WbControlSwitch* create(engine::Node* onTrack, engine::Node* offTrack,
                                   engine::Node* thumb);
    static WbControlSwitch* create(engine::Node* onTrack, engine::Node* offTrack,
                                   engine::Node* thumb, engine::Label* onLabel,
                                   engine::Label* offLabel);

    using engine::Control::init;
    bool initWithMaskNode(engine::Node* onTrack, engine::Node* offTrack, engine::Node* thumb);
    bool initWithMaskNode(engine::Node* onTrack, engine::Node* offTrack, engine::Node* thumb,
                          engine::Label* onLabel, engine::Label* offLabel);

    // The thumb jumps to the state's end.
    void setOn(bool on);
    // Animated, the thumb slides there in kSlideDuration. Either way value-changed is sent
    // right away when the state differs from the current one.
    void setOn(bool on, bool animated);
    bool isOn() const { return on_; }

    // A disabled switch claims no touch and is drawn half transparent.
    void setEnabled(bool enabled) override;

    // The touch's location in the control's own coordinates (0 to the track width in x).
    engine::Vec2 locationFromTouch(const engine::Touch* touch) const;

    WbControlSwitchNode* getSwitchNode() const { return switchNode_; }

protected:
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;

private:
    // A child of the control, owned by the node tree.
    WbControlSwitchNode* switchNode_ = nullptr;
    // Touch x less the thumb position when the touch began.
    float initialTouchXPosition_ = 0;
    bool moved_ = false;
    bool on_ = true;
};

}  // namespace vantorelle
