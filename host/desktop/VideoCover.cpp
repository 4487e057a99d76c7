/*
 * Builds a small node tree on the first show and keeps it for later ones; it is drawn by visiting
 * it directly with the caller's renderer, while show and hide only change the state that draw
 * reads.
 */
#include "host/desktop/VideoCover.h"

#include <cmath>

#include "engine/core/AffineTransform.h"
#include "engine/director/Director.h"
#include "engine/drawing/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Node.h"
#include "game/common/CommonUtils.h"

namespace vantorelle::desktop {

namespace {

const engine::Color4B kCover(18, 18, 24, 255);
const engine::Color3B kText{240, 240, 240};
constexpr float kTitleSize = 44;
constexpr float kCountdownSize = 96;

}  // namespace

VideoCover::VideoCover() = default;

VideoCover::~VideoCover() = default;

// Runs once, so the layout keeps the visible size of the first show. root_ holds the tree, and
// countdown_ is a plain pointer to a child in it.
void VideoCover::build() {
    const engine::Size size = engine::Director::getInstance().getVisibleSize();
    engine::LayerColor* layer = engine::LayerColor::create(kCover, size.width, size.height);
    const std::string font = CommonUtils::getSystemFont(false);
    engine::Label* title = engine::Label::createWithSystemFont("Rewarded video", font, kTitleSize);
    title->setColor(kText);
    title->setPosition(engine::Vec2(size.width / 2, size.height / 2 + 90));
    layer->addChild(title);
    countdown_ = engine::Label::createWithSystemFont("", font, kCountdownSize);
    countdown_->setColor(kText);
    countdown_->setPosition(engine::Vec2(size.width / 2, size.height / 2 - 30));
    layer->addChild(countdown_);
    root_ = layer;
}

void VideoCover::show(double remaining) {
    if (!root_) {
        build();
    }
    shown_ = true;
    // Rounded up, so 4.2 shows "5 s" and 0.3 still shows "1 s"; the label's text is set only when
    // this whole number changes.
    const int seconds = static_cast<int>(std::ceil(remaining));
    if (seconds != seconds_) {
        seconds_ = seconds;
        countdown_->setString(std::to_string(seconds) + " s");
    }
}

void VideoCover::hide() {
    shown_ = false;
    // No count from a non-negative time equals -1, so the next show sets the text again.
    seconds_ = -1;
}

void VideoCover::draw(engine::Renderer& renderer) {
    if (shown_ && root_) {
        root_->visit(renderer, engine::AffineTransform::identity());
    }
}

}  // namespace vantorelle::desktop
