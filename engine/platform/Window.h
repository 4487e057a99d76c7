#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/platform/InputEvent.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Image.h"

namespace engine {

// Bits of the GL context's buffers; no multisampling unless `samples` says so.
struct GLContextAttributes {
    int red = 8, green = 8, blue = 8, alpha = 8;
    int depth = 24;
    int stencil = 8;
    int samples = 0;
};

struct WindowOptions {
    std::string title = "Vantorelle";
    // The phone screen in pixels; the director's frame size.
    Size frameSize{1080, 1920};
    // Window size on the desktop = frame size x scale (in screen coordinates).
    float windowScale = 0.5f;
    // SDL's offscreen video driver with EGL: renders without a display (Mesa llvmpipe).
    bool offscreen = false;
    bool highDpi = true;
    GLContextAttributes attributes;
};

// The engine's key for an SDL key code: Escape, Backspace and the Android back key are the back
// key, F1, Menu and Application the menu key; others keep SDL's code.
KeyCode keyCodeForSdlKey(int sdlKey);

// An SDL2 window with a GLES 3.0 context and the renderer drawing into it. The only file that
// talks to SDL's video and event parts is Window.cpp.
class Window {
public:
    // Null, with the reason in `error`, when SDL, the window or the GL context cannot be made
    // (no display, no GLES 3.0 driver).
    static std::unique_ptr<Window> create(const WindowOptions& options,
                                          std::string* error = nullptr);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    const WindowOptions& getOptions() const { return options_; }
    const Size& getFrameSize() const { return options_.frameSize; }
    GlRenderer& getRenderer() { return *renderer_; }
    // The drawable in pixels (window size times the display's density).
    void getDrawableSize(int& width, int& height) const;
    bool isOffscreen() const { return options_.offscreen; }

    // Everything the window received since the last call.
    std::vector<InputEvent> pollEvents();
    // Waits up to `milliseconds` for an event (used while in the background).
    void waitForEvent(int milliseconds);
    // Before the frame: makes the context current and sizes the viewport to the drawable.
    void prepareFrame();
    void swapBuffers();
    // The last drawn frame.
    Image capture();

    // The user's first preferred language as an ISO 639 code; empty when unknown.
    static std::string preferredLanguage();

private:
    Window() = default;

    WindowOptions options_;
    void* window_ = nullptr;   // SDL_Window
    void* context_ = nullptr;  // SDL_GLContext
    std::unique_ptr<GlRenderer> renderer_;
    // SDL finger ids are large numbers; the engine's touches get small ones.
    std::vector<long long> fingers_;
};

}  // namespace engine
