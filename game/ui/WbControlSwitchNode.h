#pragma once

#include <string>

#include "engine/actions/ActionTween.h"
#include "engine/nodes/Node.h"

namespace engine {
class ClippingNode;
class Label;
}  // namespace engine

namespace vantorelle {

// The drawing of the slide switch: two track pictures, a thumb and two optional captions, placed
// for a thumb position. The node's origin is the centre of the track: every part is centred on
// y = 0 and the tracks stay at (0, 0). The thumb runs between offPosition (left) and onPosition
// (right), keeping the same gap to the track's ends as to its top and bottom. At an end the
// track of that end shows with its caption in the part the thumb leaves free; between the ends
// no caption shows and the track of the end the thumb is heading for does. The captions are
// clipped to the shape of the on track's picture (its transparent corners excluded), so a long
// caption never spills out of the track.
class WbControlSwitchNode : public engine::Node, public engine::ActionTweenDelegate {
public:
    // The key of the tween that slides the thumb.
    static constexpr const char* kSliderKey = "sliderXPosition";
    // Stencil pixels with less alpha than this do not show captions.
    static constexpr float kCaptionAlphaThreshold = 0.5f;

    // The tracks and the thumb are required; the captions may be null. Null when a required
    // picture is missing.
    static WbControlSwitchNode* create(engine::Node* onTrack, engine::Node* offTrack,
                                       engine::Node* thumb, engine::Label* onLabel,
                                       engine::Label* offLabel);

    using engine::Node::init;
    // `onTrack` doubles as the mask: its picture shapes the captions' clip.
    bool initWithMaskNode(engine::Node* onTrack, engine::Node* offTrack, engine::Node* thumb,
                          engine::Label* onLabel, engine::Label* offLabel);

    // Places the parts for thumb position x, kept between the two ends.
    void setSliderXPosition(float x);
    float getSliderXPosition() const { return sliderXPosition_; }
    float getOnPosition() const { return onPosition_; }
    float getOffPosition() const { return offPosition_; }
    // The end the thumb last reached.
    float getLastEnd() const { return lastEnd_; }

    engine::Node* getOnTrack() const { return onTrack_; }
    engine::Node* getOffTrack() const { return offTrack_; }
    engine::Node* getThumb() const { return thumb_; }
    engine::Label* getOnLabel() const { return onLabel_; }
    engine::Label* getOffLabel() const { return offLabel_; }

    // Every step of a tween on this node moves the thumb; the key is not looked at.
    void updateTweenAction(float value, const std::string& key) override;

private:
    void placeCaption(engine::Label* label, float side);

    float onPosition_ = 0;
    float offPosition_ = 0;
    float sliderXPosition_ = 0;
    float lastEnd_ = 0;
    // Owned by the node tree.
    engine::Node* onTrack_ = nullptr;
    engine::Node* offTrack_ = nullptr;
    engine::Node* thumb_ = nullptr;
    engine::ClippingNode* captions_ = nullptr;
    engine::Label* onLabel_ = nullptr;
    engine::Label* offLabel_ = nullptr;
};

}  // namespace vantorelle
