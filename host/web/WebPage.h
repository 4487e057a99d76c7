#pragma once

// The page around the game: its size, its address's settings, and what the game tells it.

#include <string>

#include "engine/core/Geometry.h"

namespace vantorelle::web {

struct PageViewport {
    // The game's frame in device pixels: the page's height and as much of its width as a
    // portrait screen takes (wider pages are letterboxed).
    engine::Size frame;
    // Device pixels per CSS pixel.
    float pixelRatio = 1;
};

PageViewport pageViewport();

// A setting from the page's address (?name=value), empty when not given.
std::string pageParameter(const std::string& name);

// The game server's base URL: `?server=URL` when it is this page's origin or this machine,
// else the page's origin when the page comes from another machine, else `buildUrl`.
std::string pageServerUrl(const std::string& buildUrl);

// The page's status object (window.vantorelle): frames drawn, and ready once the first scene
// is on screen.
void reportFrame(unsigned long long frames, bool ready);

// Sends the page back in the browser's history (the game's own exit), after the run ended.
void leavePage();

}  // namespace vantorelle::web
