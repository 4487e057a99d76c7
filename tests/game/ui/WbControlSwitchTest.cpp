// The slide switch built as the settings build it, on the real sheets: geometry, placement of
// the parts, taps, drags, the slide and its events, disabling.

#include <string>

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/drawing/ClippingNode.h"
#include "engine/drawing/Label.h"
#include "engine/drawing/Scale9Sprite.h"
#include "engine/drawing/Sprite.h"
#include "game/ui/WbControlSwitch.h"
#include "game/ui/WbControlSwitchNode.h"

namespace vantorelle {
namespace {

using engine::Size;
using engine::Vec2;

constexpr float kTrackWidth = 132;
constexpr float kTrackHeight = 48;
// Where the switch sits; its left edge is at x = kCentre.x - 66.
const Vec2 kCentre(384, 683);

engine::Node* track() {
    auto* sprite =
        engine::Scale9Sprite::createWithSpriteFrameName("window-set-bar1.png", {26, 23, 1, 2});
    sprite->setPreferredSize(Size(kTrackWidth, kTrackHeight));
    return sprite;
}

engine::Label* caption(const char* text) {
    return engine::Label::createWithSystemFont(text, "HelveticaNeue-Light", 29);
}

engine::Node* box(float width, float height) {
    auto* node = engine::Node::create();
    node->setContentSize(Size(width, height));
    return node;
}

class WbControlSwitchTest : public test::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        control_ = WbControlSwitch::create(
            track(), track(), engine::Sprite::createWithSpriteFrameName("window-set-bar2.png"),
            caption("ON"), caption("OFF"));
        ASSERT_NE(control_, nullptr);
        control_->setPosition(kCentre);
        scene()->addChild(control_);
    }

    // Set the state first, then listen, as the settings popups do.
    void listen(bool on) {
        control_->setOn(on);
        control_->addTarget(
            nullptr, [this](engine::Ref*, engine::Control::EventType) { ++changes_; },
            engine::Control::EventType::ValueChanged);
    }

    WbControlSwitchNode* node() const { return control_->getSwitchNode(); }
    float thumbX() const { return node()->getThumb()->getPosition().x; }
    // A point on the switch at x in the control's coordinates (0 to the track's width).
    static Vec2 at(float x) { return Vec2(kCentre.x - kTrackWidth / 2 + x, kCentre.y); }
    // The thumb's centre in the same coordinates.
    float thumbInControl(float sliderX) const { return kTrackWidth / 2 + sliderX; }

    WbControlSwitch* control_ = nullptr;
    int changes_ = 0;
};

TEST(WbControlSwitchNodeGeometry, ThumbKeepsTheSameGapToEndsAndEdges) {
    struct Case {
        Size onTrack, offTrack, thumb;
        float onPosition;
    };
    const Case cases[] = {
        {{132, 48}, {132, 48}, {40, 40}, 42},
        // The larger track decides the size.
        {{100, 40}, {132, 48}, {40, 40}, 42},
        {{132, 48}, {132, 48}, {48, 48}, 42},
    };
    for (const Case& c : cases) {
        WbControlSwitchNode* node = WbControlSwitchNode::create(
            box(c.onTrack.width, c.onTrack.height), box(c.offTrack.width, c.offTrack.height),
            box(c.thumb.width, c.thumb.height), nullptr, nullptr);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->getContentSize(), Size(132, 48));
        EXPECT_EQ(node->getOnPosition(), c.onPosition);
        EXPECT_EQ(node->getOffPosition(), -c.onPosition);
        // A new node shows the off end.
        EXPECT_EQ(node->getSliderXPosition(), -c.onPosition);
        EXPECT_EQ(node->getThumb()->getPosition(), Vec2(-c.onPosition, 0));
        EXPECT_EQ(node->getOnTrack()->getPosition(), Vec2(0, 0));
    }
}

TEST(WbControlSwitchNodeGeometry, RequiresTracksAndThumb) {
    EXPECT_EQ(WbControlSwitchNode::create(nullptr, box(1, 1), box(1, 1), nullptr, nullptr),
              nullptr);
    EXPECT_EQ(WbControlSwitch::create(box(1, 1), box(1, 1), nullptr), nullptr);
}

TEST_F(WbControlSwitchTest, ANewSwitchIsOnWithTheThumbAtTheRightEnd) {
    EXPECT_TRUE(control_->isOn());
    EXPECT_EQ(control_->getContentSize(), Size(kTrackWidth, kTrackHeight));
    EXPECT_EQ(control_->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(node()->getPosition(), Vec2(kTrackWidth / 2, kTrackHeight / 2));
    const Size thumb = node()->getThumb()->getContentSize();
    EXPECT_EQ(node()->getOnPosition(),
              kTrackWidth / 2 - thumb.width / 2 - (kTrackHeight - thumb.height) / 2);
    EXPECT_EQ(thumbX(), node()->getOnPosition());
    EXPECT_TRUE(node()->getOnTrack()->isVisible());
    EXPECT_TRUE(node()->getOnLabel()->isVisible());
    // The captions are clipped to the track picture's opaque part.
    auto* clip = dynamic_cast<engine::ClippingNode*>(node()->getOnLabel()->getParent());
    ASSERT_NE(clip, nullptr);
    EXPECT_NE(clip->getStencil(), nullptr);
    EXPECT_LT(clip->getAlphaThreshold(), 1);
}

// Each step starts where the one before left the thumb.
TEST_F(WbControlSwitchTest, PlacesTrackCaptionsAndThumbForAPosition) {
    WbControlSwitchNode* n = node();
    const float on = n->getOnPosition();
    const float off = n->getOffPosition();
    struct Step {
        float x;
        float thumb;
        bool onTrack, offTrack, onCaption, offCaption;
    };
    const Step steps[] = {
        {-1000, off, false, true, false, true},
        // Away from the off end: the on track, no captions.
        {0, 0, true, false, false, false},
        {1000, on, true, false, true, false},
        {10, 10, false, true, false, false},
        {off, off, false, true, false, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "x " << s.x);
        n->setSliderXPosition(s.x);
        EXPECT_EQ(thumbX(), s.thumb);
        EXPECT_EQ(n->getSliderXPosition(), s.thumb);
        EXPECT_EQ(n->getOnTrack()->isVisible(), s.onTrack);
        EXPECT_EQ(n->getOffTrack()->isVisible(), s.offTrack);
        EXPECT_EQ(n->getOnLabel()->isVisible(), s.onCaption);
        EXPECT_EQ(n->getOffLabel()->isVisible(), s.offCaption);
    }
    // The captions sit centred in the part of the track the thumb leaves free, as far from the
    // thumb as from the track's end, whatever their size.
    const float thumbEdge = -n->getOffPosition() - n->getThumb()->getContentSize().width / 2;
    const float inset = (kTrackWidth / 2 - thumbEdge) / 2;
    EXPECT_EQ(n->getOffLabel()->getPosition(), Vec2(inset, 0));
    n->setSliderXPosition(1000);
    EXPECT_EQ(n->getOnLabel()->getPosition(), Vec2(-inset, 0));
}

TEST_F(WbControlSwitchTest, SetOnJumpsOrSlidesAndReportsEachChangeOnce) {
    listen(true);
    control_->setOn(false);
    EXPECT_EQ(thumbX(), node()->getOffPosition());
    EXPECT_EQ(changes_, 1);
    control_->setOn(false);
    control_->setOn(false, true);
    EXPECT_EQ(changes_, 1);

    control_->setOn(true, true);
    // Reported at once, not when the slide ends.
    EXPECT_EQ(changes_, 2);
    EXPECT_TRUE(control_->isOn());
    driver().advance(0.1);
    EXPECT_GT(thumbX(), node()->getOffPosition());
    EXPECT_LT(thumbX(), node()->getOnPosition());
    driver().advance(0.15);
    EXPECT_EQ(thumbX(), node()->getOnPosition());
}

TEST_F(WbControlSwitchTest, ATapFlipsItWithASlide) {
    listen(true);
    driver().tap(kCentre);
    EXPECT_FALSE(control_->isOn());
    EXPECT_EQ(changes_, 1);
    driver().advance(0.25);
    EXPECT_EQ(thumbX(), node()->getOffPosition());
    EXPECT_TRUE(node()->getOffLabel()->isVisible());

    driver().tap(at(5));
    EXPECT_TRUE(control_->isOn());
    EXPECT_EQ(changes_, 2);
    driver().advance(0.25);
    EXPECT_EQ(thumbX(), node()->getOnPosition());
}

// From the off end the release point decides, wherever the thumb lags.
TEST_F(WbControlSwitchTest, ADragEndsWhereTheFingerIsReleased) {
    struct Case {
        float from;  // in the control, or -1 for the thumb's centre
        float to;
        bool on;
        int changes;
    };
    const Case cases[] = {
        {-1, 120, true, 1},
        // Starting at the left edge, the thumb lags the finger by its offset: still on.
        {2, kTrackWidth / 2, true, 1},
        {-1, kTrackWidth / 2 - 1, false, 0},
        {-1, 0, false, 0},
    };
    listen(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " to " << c.to);
        control_->setOn(false);
        driver().advance(0.25);
        changes_ = 0;
        const float from = c.from < 0 ? thumbInControl(node()->getOffPosition()) : c.from;
        driver().drag(at(from), at(c.to), 8);
        EXPECT_EQ(control_->isOn(), c.on);
        EXPECT_EQ(changes_, c.changes);
        driver().advance(0.25);
        EXPECT_EQ(thumbX(), c.on ? node()->getOnPosition() : node()->getOffPosition());
    }
}

TEST_F(WbControlSwitchTest, WhileDraggingTheThumbFollowsWithinTheEnds) {
    listen(false);
    const float start = thumbInControl(node()->getOffPosition());
    driver().touchDown(at(start));
    driver().touchMove(at(start + 20));
    EXPECT_EQ(thumbX(), node()->getOffPosition() + 20);
    EXPECT_TRUE(node()->getOnTrack()->isVisible());
    EXPECT_FALSE(node()->getOffTrack()->isVisible());
    EXPECT_FALSE(node()->getOnLabel()->isVisible());
    EXPECT_FALSE(node()->getOffLabel()->isVisible());
    driver().touchMove(at(start + 500));
    EXPECT_EQ(thumbX(), node()->getOnPosition());
    driver().touchMove(at(start - 500));
    EXPECT_EQ(thumbX(), node()->getOffPosition());
    EXPECT_EQ(changes_, 0);
    driver().touchUp(at(start - 500));
}

TEST_F(WbControlSwitchTest, ACancelledTouchLeavesTheStateAsItWas) {
    listen(false);
    const float start = thumbInControl(node()->getOffPosition());
    driver().touchDown(at(start));
    driver().touchMove(at(start + 60));
    driver().touchCancel();
    EXPECT_FALSE(control_->isOn());
    EXPECT_EQ(changes_, 0);
    driver().advance(0.25);
    EXPECT_EQ(thumbX(), node()->getOffPosition());
}

TEST_F(WbControlSwitchTest, ALaterChangeOverridesASlideStillRunning) {
    listen(true);
    driver().tap(kCentre);
    driver().advance(0.05);
    control_->setOn(true);
    EXPECT_EQ(thumbX(), node()->getOnPosition());
    driver().advance(0.3);
    EXPECT_EQ(thumbX(), node()->getOnPosition());

    // A tap in the middle of a slide turns it round.
    driver().tap(kCentre);
    driver().advance(0.05);
    driver().tap(kCentre);
    driver().advance(0.3);
    EXPECT_TRUE(control_->isOn());
    EXPECT_EQ(thumbX(), node()->getOnPosition());
    EXPECT_EQ(changes_, 4);
}

TEST_F(WbControlSwitchTest, ADisabledSwitchClaimsNoTouch) {
    auto below = addTarget(kCentre, Size(kTrackWidth, kTrackHeight));
    // The target went on top; put the switch back above it.
    control_->setLocalZOrder(1);
    listen(true);
    control_->setEnabled(false);
    EXPECT_EQ(node()->getOpacity(), 128);
    driver().tap(kCentre);
    driver().drag(at(120), at(5));
    EXPECT_TRUE(control_->isOn());
    EXPECT_EQ(changes_, 0);
    EXPECT_EQ(thumbX(), node()->getOnPosition());
    // Both reached the widget below instead.
    EXPECT_EQ(below->taps, 2);

    control_->setEnabled(true);
    EXPECT_EQ(node()->getOpacity(), 255);
    driver().tap(kCentre);
    EXPECT_FALSE(control_->isOn());
    EXPECT_EQ(below->taps, 2);
}

TEST_F(WbControlSwitchTest, DisabledDuringATouchTheGestureDoesNotCount) {
    listen(true);
    driver().touchDown(kCentre);
    control_->setEnabled(false);
    driver().touchUp(kCentre);
    EXPECT_TRUE(control_->isOn());
    EXPECT_EQ(changes_, 0);
}

TEST_F(WbControlSwitchTest, LocationFromTouchIsInTheControlsOwnCoordinates) {
    engine::Touch touch(7, at(30));
    EXPECT_EQ(control_->locationFromTouch(&touch), Vec2(30, kTrackHeight / 2));
}

}  // namespace
}  // namespace vantorelle
