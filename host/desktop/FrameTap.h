#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/nodes/Renderer.h"

namespace vantorelle::desktop {

// Sits between the director and the window's renderer, passing every draw on, so the host can
// act right after a frame is drawn and before it is shown: screenshots of exactly that frame,
// the moment the first scene is on screen. Main thread.
class FrameTap : public engine::Renderer {
public:
    FrameTap() = default;
    ~FrameTap() override;
    FrameTap(const FrameTap&) = delete;
    FrameTap& operator=(const FrameTap&) = delete;

    // From the first frame on (the window's renderer exists once the game has launched).
    void attach();

    // Called after every drawn frame, in the order added.
    void addAfterFrame(std::function<void()> listener);
    // Drawn on top of every frame, after the scene (the host's own screens).
    void setOverlay(std::function<void(engine::Renderer&)> overlay);
    // A frame of the overlay alone, while the game draws none (in the background); the
    // after-frame listeners see it as any other. False before the tap is installed.
    bool drawOverlayFrame();
    // The frame just drawn as a PNG file; only from an after-frame listener. False, with the
    // reason in `error`, when there is no window or the file cannot be written.
    bool capture(const std::string& path, std::string* error);

    void beginFrame(const engine::Size& visibleSize) override;
    void endFrame() override;
    void drawSolidRect(const engine::AffineTransform& transform, const engine::Rect& rect,
                       const engine::Color4B& color) override;
    void drawQuads(const engine::Texture& texture, const engine::Quad* quads, std::size_t count,
                   engine::BlendMode blend) override;
    void pushClipRect(const engine::Rect& worldRect) override;
    void popClipRect() override;
    void beginStencilMask(float alphaThreshold) override;
    void beginStencilContent(bool inverted) override;
    void endStencil() override;

private:
    void install();

    engine::Renderer* inner_ = nullptr;
    std::vector<std::function<void()>> afterFrame_;
    std::function<void(engine::Renderer&)> overlay_;
};

}  // namespace vantorelle::desktop
