/*
 * Wraps an SDL window with its GLES context and renderer, and turns SDL events into the engine's
 * input events. Creation goes in a fixed order: hints, SDL video, GL attributes, window, context,
 * renderer; the last three are taken down in reverse. Each frame the caller makes the context
 * current and sets the viewport with prepareFrame, draws, then swaps. Polling converts mouse and
 * finger positions to pixels of the phone frame, whatever the real window size, and keeps finger
 * numbers stable between calls.
 */
#include "engine/platform/Window.h"

#include <SDL.h>

#include <algorithm>

namespace engine {

// keyCodeForSdlKey casts keys it does not list straight to KeyCode, which is right only while
// these values are equal. A changed key code stops the build here instead of mapping keys wrongly.
static_assert(int(KeyCode::Right) == SDLK_RIGHT && int(KeyCode::Left) == SDLK_LEFT &&
              int(KeyCode::Down) == SDLK_DOWN && int(KeyCode::Up) == SDLK_UP &&
              int(KeyCode::Ctrl) == SDLK_LCTRL && int(KeyCode::Shift) == SDLK_LSHIFT &&
              int(KeyCode::Tab) == SDLK_TAB && int(KeyCode::Enter) == SDLK_RETURN &&
              int(KeyCode::Space) == SDLK_SPACE && int(KeyCode::Plus) == SDLK_PLUS &&
              int(KeyCode::Minus) == SDLK_MINUS && int(KeyCode::P) == SDLK_p &&
              int(KeyCode::Y) == SDLK_y && int(KeyCode::Z) == SDLK_z);

KeyCode keyCodeForSdlKey(int key) {
    switch (key) {
        // Either side's modifier is the one modifier; the keypad's keys are the main ones.
        case SDLK_RCTRL:
            return KeyCode::Ctrl;
        case SDLK_RSHIFT:
            return KeyCode::Shift;
        case SDLK_KP_ENTER:
            return KeyCode::Enter;
        case SDLK_KP_PLUS:
        case SDLK_EQUALS:  // + without Shift on most layouts
            return KeyCode::Plus;
        case SDLK_KP_MINUS:
            return KeyCode::Minus;
        case SDLK_ESCAPE:
        case SDLK_BACKSPACE:
        case SDLK_AC_BACK:
            return KeyCode::Back;
        case SDLK_F1:
        case SDLK_MENU:
        case SDLK_APPLICATION:
            return KeyCode::Menu;
        default:
            return static_cast<KeyCode>(key);
    }
}

std::string Window::preferredLanguage() {
    SDL_Locale* locales = SDL_GetPreferredLocales();
    std::string code;
    // The list is ordered by preference and ends with an entry whose language is null, so an empty
    // list gives an empty string. It is one allocation, freed once, after the code has been
    // copied.
    if (locales && locales[0].language) {
        code = locales[0].language;
    }
    SDL_free(locales);
    return code;
}

std::unique_ptr<Window> Window::create(const WindowOptions& options, std::string* error) {
    auto fail = [error](const std::string& what) -> std::unique_ptr<Window> {
        if (error) {
            *error = what + ": " + SDL_GetError();
        }
        return nullptr;
    };
    if (options.offscreen) {
        // SDL reads this hint when the video subsystem starts, so it must be set before
        // SDL_InitSubSystem.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    } else {
        // Back to the environment's choice after an offscreen window in the same process.
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }
    // Touch screens report fingers; mouse events made from them would be a second touch.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        return fail("cannot start SDL video");
    }
    // From here a failure returns through this pointer's destructor, which releases whatever has
    // been built so far.
    std::unique_ptr<Window> window(new Window());
    window->options_ = options;
    const GLContextAttributes& a = options.attributes;
    // GL attributes are global to SDL and are read when the window and context are created, so
    // those of an earlier window are cleared first.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, a.red);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, a.green);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, a.blue);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, a.alpha);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, a.depth);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, a.stencil);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, a.samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, a.samples);

    const float scale = options.windowScale > 0 ? options.windowScale : 1;
    // Adding 0.5 before the cast rounds to the nearest pixel: 375 * 1.5 is 562.5, which becomes
    // 563. The minimum of 1 covers an empty frame size.
    const int width = std::max(1, static_cast<int>(options.frameSize.width * scale + 0.5f));
    const int height = std::max(1, static_cast<int>(options.frameSize.height * scale + 0.5f));
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (options.highDpi) {
        flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    }
    SDL_Window* sdlWindow = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                             SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!sdlWindow) {
        // window_ is still null, so the destructor will not undo the init; it is balanced here.
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return fail("cannot open a window");
    }
    window->window_ = sdlWindow;
    SDL_GLContext context = SDL_GL_CreateContext(sdlWindow);
    if (!context) {
        return fail("cannot create a GLES 3.0 context");
    }
    window->context_ = context;
    // Frames are paced by the application's clock, not by the display.
    SDL_GL_SetSwapInterval(options.offscreen ? 0 : 1);
    window->renderer_ = GlRenderer::create();
    if (!window->renderer_) {
        return fail("the GLES 3.0 context cannot run the renderer");
    }
    window->prepareFrame();
    return window;
}

Window::~Window() {
    // GL calls act on the current context, so this one is made current before the renderer goes.
    // The context must outlive the renderer, and the window the context.
    if (context_) {
        SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), context_);
    }
    renderer_.reset();
    if (context_) {
        SDL_GL_DeleteContext(context_);
    }
    if (window_) {
        SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
}

void Window::getDrawableSize(int& width, int& height) const {
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &width, &height);
}

void Window::prepareFrame() {
    SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), context_);
    int width = 0, height = 0;
    // Asked every frame, in drawable pixels: with high DPI these can outnumber the window's own
    // units.
    getDrawableSize(width, height);
    renderer_->setViewportSize(width, height);
}

void Window::swapBuffers() {
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_));
}

Image Window::capture() {
    SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), context_);
    return renderer_->readPixels();
}

void Window::waitForEvent(int milliseconds) {
    // With a null event pointer SDL leaves the event in the queue, so the next pollEvents still
    // gets it. The wait also ends when the time is up.
    SDL_WaitEventTimeout(nullptr, milliseconds);
}

std::vector<InputEvent> Window::pollEvents() {
    std::vector<InputEvent> events;
    auto* sdlWindow = static_cast<SDL_Window*>(window_);
    int windowWidth = 1, windowHeight = 1;
    SDL_GetWindowSize(sdlWindow, &windowWidth, &windowHeight);
    // Mouse positions come in window units and are scaled to the frame: with a frame 750 wide in a
    // window 375 wide the factor is 2, so x = 100 becomes 200. The max avoids dividing by zero.
    const float toFrameX = options_.frameSize.width / float(std::max(1, windowWidth));
    const float toFrameY = options_.frameSize.height / float(std::max(1, windowHeight));
    // Maps an SDL finger id to its slot in fingers_ plus one, as 0 is the mouse. A free slot holds
    // -1 and is reused first: if fingers 1 and 2 are down and 1 lifts, the next finger becomes 1
    // while the other stays 2. An unknown finger that is not going down gets -1.
    auto fingerPointer = [this](SDL_FingerID id, bool add) {
        auto found = std::find(fingers_.begin(), fingers_.end(), static_cast<long long>(id));
        if (found != fingers_.end()) {
            return static_cast<int>(found - fingers_.begin()) + 1;
        }
        if (!add) {
            return -1;
        }
        auto freeSlot = std::find(fingers_.begin(), fingers_.end(), -1LL);
        if (freeSlot != fingers_.end()) {
            *freeSlot = id;
            return static_cast<int>(freeSlot - fingers_.begin()) + 1;
        }
        fingers_.push_back(id);
        return static_cast<int>(fingers_.size());
    };

    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        InputEvent event;
        switch (e.type) {
            case SDL_QUIT:
                event.type = InputEvent::Type::Quit;
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                event.type = InputEvent::Type::Background;
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                event.type = InputEvent::Type::Foreground;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                    event.type = InputEvent::Type::Background;
                } else if (e.window.event == SDL_WINDOWEVENT_RESTORED) {
                    event.type = InputEvent::Type::Foreground;
                } else {
                    continue;
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID) {
                    continue;
                }
                if (e.button.button == SDL_BUTTON_RIGHT && e.type == SDL_MOUSEBUTTONUP) {
                    event.type = InputEvent::Type::SecondaryClick;
                    event.position =
                        Vec2(float(e.button.x) * toFrameX, float(e.button.y) * toFrameY);
                    break;
                }
                if (e.button.button != SDL_BUTTON_LEFT) {
                    continue;
                }
                event.type = e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Type::PointerDown
                                                           : InputEvent::Type::PointerUp;
                event.position = Vec2(float(e.button.x) * toFrameX, float(e.button.y) * toFrameY);
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) {
                    continue;
                }
                event.type = InputEvent::Type::PointerMove;
                event.position = Vec2(float(e.motion.x) * toFrameX, float(e.motion.y) * toFrameY);
                break;
            case SDL_MOUSEWHEEL: {
                if (e.wheel.which == SDL_TOUCH_MOUSEID) {
                    continue;
                }
                int x = 0, y = 0;
                SDL_GetMouseState(&x, &y);
                event.type = InputEvent::Type::Wheel;
                event.position = Vec2(float(x) * toFrameX, float(y) * toFrameY);
                // preciseY can be a fraction of a notch. A flipped direction means the sign is
                // reversed, so it is turned back: -1.5 flipped becomes 1.5, away from the user.
                float amount = e.wheel.preciseY;
                if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
                    amount = -amount;
                }
                event.amount = amount;
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                const int pointer = fingerPointer(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
                if (pointer < 0) {
                    continue;
                }
                event.pointer = pointer;
                // SDL gives finger positions as fractions of the window from 0 to 1, so they are
                // scaled by the frame size directly: 0.5 of 750 is 375.
                event.position = Vec2(e.tfinger.x * options_.frameSize.width,
                                      e.tfinger.y * options_.frameSize.height);
                if (e.type == SDL_FINGERDOWN) {
                    event.type = InputEvent::Type::PointerDown;
                } else if (e.type == SDL_FINGERMOTION) {
                    event.type = InputEvent::Type::PointerMove;
                } else {
                    event.type = InputEvent::Type::PointerUp;
                    // The slot is marked free, not erased, since erasing would shift the numbers
                    // of the fingers still down.
                    fingers_[static_cast<std::size_t>(pointer - 1)] = -1;
                }
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                // Auto-repeat is dropped, so holding a key gives one KeyDown.
                if (e.key.repeat) {
                    continue;
                }
                event.type =
                    e.type == SDL_KEYDOWN ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp;
                event.key = keyCodeForSdlKey(e.key.keysym.sym);
                break;
            default:
                continue;
        }
        events.push_back(event);
    }
    return events;
}

}  // namespace engine
