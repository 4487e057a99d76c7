/*
 * Puts itself in the place of the director's renderer and forwards each drawing call to the one it
 * replaced. attach only schedules the swap; install does it at the next update, and until then
 * inner_ is null and the forwarding methods must not be called. endFrame is where the tap adds
 * something: the overlay, the real end of the frame, then the listeners.
 */
#include "host/desktop/FrameTap.h"

#include <limits>

#include "engine/director/Director.h"
#include "engine/platform/Application.h"
#include "engine/render/Image.h"
#include "engine/scheduler/Scheduler.h"

namespace vantorelle::desktop {

// Unscheduling covers a tap destroyed before install ran, whose callback holds `this`. The old
// renderer goes back only if the tap is still the current one, so a renderer set later stays.
FrameTap::~FrameTap() {
    if (engine::Director* director = engine::Director::peekInstance()) {
        director->getScheduler().unscheduleAllForTarget(this);
        if (inner_ && &director->getRenderer() == this) {
            director->setRenderer(inner_);
        }
    }
}

void FrameTap::attach() {
    // First of everything in the frame, so the frame that installs the tap is already seen.
    engine::Director::getInstance().getScheduler().scheduleUpdate(
        this, std::numeric_limits<int>::min(), [this](float) { install(); });
}

// Runs once, as it unschedules itself first. Without the test against `this`, a second attach
// would make inner_ the tap itself and every forwarded call would recurse without end.
void FrameTap::install() {
    engine::Director& director = engine::Director::getInstance();
    director.getScheduler().unscheduleUpdate(this);
    engine::Renderer& current = director.getRenderer();
    if (&current != this) {
        inner_ = &current;
        director.setRenderer(this);
    }
}

void FrameTap::addAfterFrame(std::function<void()> listener) {
    afterFrame_.push_back(std::move(listener));
}

bool FrameTap::capture(const std::string& path, std::string* error) {
    engine::Application* app = engine::Application::getInstance();
    if (!app || !app->getWindow()) {
        *error = "no window to take a screenshot of";
        return false;
    }
    // An empty image and a failed save share one message.
    const engine::Image image = app->getWindow()->capture();
    if (image.isEmpty() || !image.savePng(path)) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

void FrameTap::beginFrame(const engine::Size& visibleSize) {
    inner_->beginFrame(visibleSize);
}

void FrameTap::setOverlay(std::function<void(engine::Renderer&)> overlay) {
    overlay_ = std::move(overlay);
}

bool FrameTap::drawOverlayFrame() {
    if (!inner_) {
        return false;
    }
    beginFrame(engine::Director::getInstance().getVisibleSize());
    endFrame();
    return true;
}

void FrameTap::endFrame() {
    // The overlay draws straight into inner_ before the frame ends, so it belongs to the picture
    // the listeners capture. A listener must not add another, since growing the vector would break
    // this loop.
    if (overlay_) {
        overlay_(*inner_);
    }
    inner_->endFrame();
    for (const std::function<void()>& listener : afterFrame_) {
        listener();
    }
}

void FrameTap::drawSolidRect(const engine::AffineTransform& transform, const engine::Rect& rect,
                             const engine::Color4B& color) {
    inner_->drawSolidRect(transform, rect, color);
}

void FrameTap::drawQuads(const engine::Texture& texture, const engine::Quad* quads,
                         std::size_t count, engine::BlendMode blend) {
    inner_->drawQuads(texture, quads, count, blend);
}

void FrameTap::pushClipRect(const engine::Rect& worldRect) {
    inner_->pushClipRect(worldRect);
}

void FrameTap::popClipRect() {
    inner_->popClipRect();
}

void FrameTap::beginStencilMask(float alphaThreshold) {
    inner_->beginStencilMask(alphaThreshold);
}

void FrameTap::beginStencilContent(bool inverted) {
    inner_->beginStencilContent(inverted);
}

void FrameTap::endStencil() {
    inner_->endStencil();
}

}  // namespace vantorelle::desktop
