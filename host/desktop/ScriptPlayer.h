#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Geometry.h"
#include "host/desktop/Script.h"

namespace engine {
class TouchInput;
}

namespace vantorelle::desktop {

class FrameTap;

// Plays a script against the running game, a step at a time, from the director's frame: touches
// and keys go to the event dispatcher as a player's would (a tap is down, one frame, up), waits
// count game time, screenshots are taken of the frame drawn right after the step. Main thread.
class ScriptPlayer {
public:
    struct Options {
        // Screenshots are written here (created when missing).
        std::filesystem::path screenshotDirectory = ".";
        // Ends the run after the last step; otherwise only a "quit" step does.
        bool quitAtEnd = true;
        // Also written with the frame the script ends on (empty: none).
        std::filesystem::path finalScreenshot;
    };

    ScriptPlayer(std::vector<ScriptStep> steps, Options options, FrameTap& tap);
    ~ScriptPlayer();
    ScriptPlayer(const ScriptPlayer&) = delete;
    ScriptPlayer& operator=(const ScriptPlayer&) = delete;

    // From the next frame on.
    void start();
    // A screenshot could not be written (each failure is reported on stderr).
    bool failed() const { return failed_; }
    bool finished() const { return next_ >= ops_.size(); }

    // One thing done in a frame; a step is a few of them.
    struct Op {
        enum class Kind { Down, Move, Up, KeyDown, KeyUp, Frames, Seconds, Shot, Background, Quit };
        Kind kind = Kind::Frames;
        int touch = 0;
        engine::Vec2 point;
        long long count = 0;
        double seconds = 0;
        std::string name;
    };

private:
    void expand(const ScriptStep& step);
    void onFrame(float dt);
    void run(const Op& op);
    void takeShots();
    void quit();
    // The window's events for leaving and coming back, as the system sends them; the return is
    // sent from a thread of its own, since no frame runs in the background.
    void sendToBackground(double seconds);

    std::vector<Op> ops_;
    std::size_t next_ = 0;
    long long framesLeft_ = 0;
    double secondsLeft_ = 0;
    Options options_;
    FrameTap& tap_;
    std::unique_ptr<engine::TouchInput> touches_;
    std::vector<std::string> pendingShots_;
    bool failed_ = false;
    bool ended_ = false;
    std::thread returner_;
    std::atomic<bool> stopping_ = false;
};

}  // namespace vantorelle::desktop
