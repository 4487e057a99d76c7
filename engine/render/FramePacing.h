#pragma once

// How the renderer keeps the CPU from running ahead of the GPU: after each frame a mark in the
// GPU's command stream, and when the next frame ends a wait until the GPU has passed it. Which
// form is built is chosen by the build: a native GL driver waits on a fence; the browser paces
// frames itself (and WebGL only allows a zero wait), so the web build's form does nothing.

namespace engine::frame_pacing {

// Marks the end of the frame just submitted; null when this build keeps no mark.
void* markFrameEnd();
// Waits (boundedly) until the GPU has passed the mark, then releases it; null passes at once.
void waitFor(void* mark);
// Releases a mark without waiting for it; null does nothing.
void release(void* mark);

}  // namespace engine::frame_pacing
