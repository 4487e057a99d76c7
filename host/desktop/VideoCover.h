#pragma once

#include <string>

#include "engine/core/RefPtr.h"

namespace engine {
class Label;
class Node;
class Renderer;
}  // namespace engine

namespace vantorelle::desktop {

// What a phone shows while a rewarded video plays: a screen of its own over the whole window,
// here a dark cover with the seconds left. It is drawn over the game's frames (FrameTap) and,
// while the game is in the background, on frames of its own. Main thread.
class VideoCover {
public:
    VideoCover();
    ~VideoCover();
    VideoCover(const VideoCover&) = delete;
    VideoCover& operator=(const VideoCover&) = delete;

    // Shown with the seconds left (rounded up); hidden.
    void show(double remaining);
    void hide();
    bool isShown() const { return shown_; }

    // Draws it over whatever the frame holds so far, when shown.
    void draw(engine::Renderer& renderer);

private:
    void build();

    engine::RefPtr<engine::Node> root_;
    engine::Label* countdown_ = nullptr;
    bool shown_ = false;
    int seconds_ = -1;
};

}  // namespace vantorelle::desktop
