/*
 * Keeps the director, one window and a mutex-guarded event queue tied together. Other threads fill
 * the queue through postEvent; a frame loop opens it with setAcceptingPosts, empties it each turn
 * with takePosted and closes it at the end. Creating the window hands its renderer to the
 * director, and the destructor withdraws it.
 */
#include "engine/platform/Application.h"

#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/director/Director.h"
#include "engine/platform/ApplicationInternal.h"

namespace engine {

namespace {

Application* current = nullptr;

// Events posted from other threads, taken by the running loop; accepted only while one runs.
std::mutex postedMutex;
std::vector<InputEvent> posted;
bool acceptingPosts = false;

}  // namespace

namespace platform_internal {

std::vector<InputEvent> takePosted() {
    std::lock_guard lock(postedMutex);
    // Moves the whole batch out under the lock, so events are handled unlocked and a handler may
    // itself post; such an event waits for the next call.
    return std::exchange(posted, {});
}

void setAcceptingPosts(bool accepting) {
    std::lock_guard lock(postedMutex);
    acceptingPosts = accepting;
    posted.clear();
}

}  // namespace platform_internal

Application::Application(ApplicationDelegate& delegate) : delegate_(delegate) {
    current = this;
}

Application::~Application() {
    Director* director = Director::peekInstance();
    // The director borrows the window's renderer, so both links are cut before the window is
    // destroyed, and only if this application is still its platform.
    if (director && director->getPlatform() == this) {
        director->setPlatform(nullptr);
        director->setRenderer(nullptr);
    }
    input_.reset();
    window_.reset();
    if (current == this) {
        current = nullptr;
    }
}

Application* Application::getInstance() {
    return current;
}

bool Application::postEvent(const InputEvent& event) {
    std::lock_guard lock(postedMutex);
    if (!acceptingPosts) {
        return false;
    }
    posted.push_back(event);
    return true;
}

Window* Application::createWindow(const std::string& title) {
    if (window_) {
        return window_.get();
    }
    WindowOptions options = options_.window;
    // The title and context attributes replace those in the run options; everything else is kept.
    options.title = title;
    options.attributes = attributes_;
    std::string error;
    window_ = Window::create(options, &error);
    if (!window_) {
        std::fprintf(stderr, "vantorelle: %s\n", error.c_str());
        return nullptr;
    }
    Director& director = Director::getInstance();
    director.setFrameSize(options.frameSize.width, options.frameSize.height);
    director.setRenderer(&window_->getRenderer());
    return window_.get();
}

void Application::onAnimationStateChanged(bool animating) {
    (void)animating;  // the loop reads the director's state every turn
}

void Application::onAnimationIntervalChanged(double seconds) {
    (void)seconds;
}

std::string Application::getLanguageCode() const {
    return Window::preferredLanguage();
}

}  // namespace engine
