#pragma once

// Input scripts: a plain-text list of steps played against the running game, one a line, in
// design coordinates (origin bottom-left, 768 wide, 1366 or 1663 high). '#' starts a comment.
//
//   tap X Y                       a finger down and up one frame later
//   drag X1 Y1 X2 Y2 [X Y ...]    down at the first point, along the others, up at the last
//   hold X Y SECONDS              down, held that long, up
//   pinch X Y SCALE               two fingers around (X, Y) spreading (or closing) by SCALE
//   key NAME|CODE                 a key pressed and released: back (6), menu (18), left, right,
//                                 up, down, space, enter, tab, plus, minus, shift, ctrl, p, y, z
//   key-down NAME|CODE            a key pressed and held (Shift with arrows)
//   key-up NAME|CODE              and released
//   wait SECONDS                  game time
//   wait-frames N
//   screenshot NAME               the frame as NAME.png in the screenshot folder
//   background SECONDS            the app goes to the background and comes back after SECONDS
//                                 (wall-clock time: no frame runs meanwhile)
//   quit                          ends the run (offscreen runs end after the last step anyway)

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Geometry.h"

namespace vantorelle::desktop {

struct ScriptStep {
    enum class Kind {
        Tap,
        Drag,
        Hold,
        Pinch,
        Key,
        KeyDown,
        KeyUp,
        Wait,
        WaitFrames,
        Screenshot,
        Background,
        Quit
    };

    Kind kind = Kind::Wait;
    std::vector<engine::Vec2> points;
    // Hold, wait and background: seconds; pinch: the scale.
    double amount = 0;
    // Wait-frames: the count; key: the engine's key code.
    long long count = 0;
    std::string name;
    // Where the step stands in the script, for messages.
    int line = 0;
};

// The steps of a script text; nullopt with "line N: what is wrong" in `error` for the first
// line that is not a valid step.
std::optional<std::vector<ScriptStep>> parseScript(std::string_view text, std::string* error);

// The text of a script file, parsed; nullopt with "FILE: ..." in `error`.
std::optional<std::vector<ScriptStep>> loadScript(const std::string& path, std::string* error);

}  // namespace vantorelle::desktop
