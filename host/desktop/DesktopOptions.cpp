/*
 * Turns the desktop host's command line into a DesktopOptions and composes its help text.
 * parseOptions walks the arguments once, left to right, and stops at the first one it can't
 * accept, leaving one message for the caller to show. The numeric options go through strict
 * helpers that take a whole argument or nothing. designSizeFor works out the point coordinates
 * that belong to a pixel frame, and usage prints that result so script writers know the space
 * their steps are in. Nothing here opens a file or a window, and the functions keep no state
 * between calls.
 */
#include "host/desktop/DesktopOptions.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace vantorelle::desktop {

namespace {

// Inclusive limit for each side: 8192 passes, 8193 is refused.
constexpr float kMaxFrameSide = 8192;

// The whole text must be one number above zero: "1.5" gives 1.5, while "1.5s" is refused because
// parsing stops before the end. Empty text, a leading space and a leading plus sign are refused by
// from_chars itself, and the decimal point doesn't depend on the locale.
std::optional<float> positiveNumber(std::string_view text) {
    float value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also accepts "inf" and "nan". The finite check is what stops them: NaN <= 0 is
    // false, so the sign test alone would let it through.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) ||
        value <= 0) {
        return std::nullopt;
    }
    return value;
}

// "WxH" in whole pixels.
std::optional<engine::Size> frameSize(std::string_view text) {
    // The first 'x' splits the text, and a second one fails later: "1x2x3" leaves "2x3", which
    // isn't a complete number. A capital X doesn't count as the separator.
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos) {
        return std::nullopt;
    }
    const std::optional<float> w = positiveNumber(text.substr(0, x));
    const std::optional<float> h = positiveNumber(text.substr(x + 1));
    // The numbers are parsed as floats, so whole pixels are enforced here: "1080.5x1920" is
    // refused, "1080.0x1920" passes.
    if (!w || !h || *w != std::floor(*w) || *h != std::floor(*h) || *w > kMaxFrameSide ||
        *h > kMaxFrameSide) {
        return std::nullopt;
    }
    return engine::Size(*w, *h);
}

}  // namespace

// On failure the result is empty and *error holds the message, so error must point to a string; on
// success it is left untouched. argv[0] is skipped. A repeated option overwrites its earlier
// value, and --help doesn't end the parsing, so a bad argument after it still fails.
std::optional<DesktopOptions> parseOptions(int argc, const char* const* argv, std::string* error) {
    DesktopOptions options;
    auto fail = [error](const std::string& message) -> std::optional<DesktopOptions> {
        *error = message;
        return std::nullopt;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Advances the loop's own index, so the value isn't read again as an option. The next
        // argument is taken whatever it looks like, even if it starts with dashes.
        auto value = [&]() -> std::optional<std::string_view> {
            if (i + 1 >= argc) {
                return std::nullopt;
            }
            return std::string_view(argv[++i]);
        };
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--offscreen") {
            options.offscreen = true;
        } else if (arg == "--no-videos") {
            options.noVideos = true;
        } else if (arg == "--print-startup") {
            options.printStartup = true;
        } else if (arg == "--frame" || arg == "--scale" || arg == "--lang" || arg == "--res" ||
                   arg == "--data" || arg == "--server" || arg == "--frames" ||
                   arg == "--screenshot" || arg == "--script" || arg == "--shots" ||
                   arg == "--video-load" || arg == "--video-length" || arg == "--frame-count") {
            const std::optional<std::string_view> v = value();
            // A missing value and an empty one ("") are treated alike, so no branch below ever
            // stores an empty string.
            if (!v || v->empty()) {
                return fail(std::string(arg) + " needs a value");
            }
            if (arg == "--frame") {
                const std::optional<engine::Size> size = frameSize(*v);
                if (!size) {
                    return fail("--frame takes WIDTHxHEIGHT in pixels, e.g. 1080x1920, not '" +
                                std::string(*v) + "'");
                }
                options.frame = *size;
            } else if (arg == "--scale") {
                const std::optional<float> scale = positiveNumber(*v);
                if (!scale || *scale > 4) {
                    return fail("--scale takes a number above 0 and at most 4");
                }
                options.windowScale = *scale;
            } else if (arg == "--lang") {
                if (*v != "en" && *v != "zh") {
                    return fail("--lang takes en or zh");
                }
                options.language = std::string(*v);
            } else if (arg == "--frames") {
                unsigned long long frames = 0;
                // Parsing into an unsigned type refuses a minus sign, and a number too large for
                // it comes back as an error instead of wrapping. Zero parses well and needs its
                // own test.
                const auto [end, bad] = std::from_chars(v->data(), v->data() + v->size(), frames);
                if (bad != std::errc() || end != v->data() + v->size() || frames == 0) {
                    return fail("--frames takes a positive whole number");
                }
                options.maxFrames = frames;
            } else if (arg == "--res") {
                options.resourceRoot = std::string(*v);
            } else if (arg == "--data") {
                options.dataDirectory = std::string(*v);
            } else if (arg == "--server") {
                // substr shortens its range for text under 7 or 8 characters, so short values
                // simply fail to match. Only the lower-case scheme is compared, not the rest of
                // the address.
                if (v->substr(0, 7) != "http://" && v->substr(0, 8) != "https://") {
                    return fail("--server takes an http:// or https:// address");
                }
                options.serverUrl = std::string(*v);
            } else if (arg == "--video-load" || arg == "--video-length") {
                // Both durations share one range and one message; the conditional expression below
                // selects the member to assign.
                const std::optional<float> seconds = positiveNumber(*v);
                if (!seconds || *seconds > 600) {
                    return fail(std::string(arg) + " takes seconds above 0 and at most 600");
                }
                (arg == "--video-load" ? options.videoLoadSeconds : options.videoLengthSeconds) =
                    *seconds;
            } else if (arg == "--screenshot") {
                options.screenshot = std::string(*v);
            } else if (arg == "--script") {
                options.script = std::string(*v);
            } else if (arg == "--frame-count") {
                options.frameCountFile = std::string(*v);
            } else {
                // Reached only by --shots. An option added to the list above without a branch of
                // its own would end up here too.
                options.screenshotDirectory = std::string(*v);
            }
        } else {
            return fail("unknown option '" + std::string(arg) + "' (see --help)");
        }
    }
    return options;
}

engine::Size designSizeFor(const engine::Size& frame) {
    // The game's own rule (CommonUtils::designiPhoneX and the fixed-height design).
    constexpr float kHeight = 1366;
    constexpr float kTallHeight = 1663;
    // Written as negated comparisons so that NaN takes the fallback along with zero and negative
    // sides. It also keeps the divisions below away from zero.
    if (!(frame.width > 0) || !(frame.height > 0)) {
        return {768, kHeight};
    }
    // Both limits are strict: an 11x20 frame sits exactly on 0.55 and keeps the lower height. Very
    // wide frames, such as 2160x1080 with ratio 2, get the tall one as well.
    const double ratio = double(frame.width) / double(frame.height);
    const float height = ratio > 1.8 || ratio < 0.55 ? kTallHeight : kHeight;
    return {frame.width * height / frame.height, height};
}

// The frame affects only the design size line; the rest of the text is fixed apart from the
// program name.
std::string usage(const std::string& program, const engine::Size& frame) {
    const engine::Size design = designSizeFor(frame);
    // Whole points as such, others to a tenth (1080x2160 is 831.5 wide).
    auto whole = [](float value) {
        char text[32];
        // Wholeness is tested before rounding, so 768 prints as "768" but 768.375 as "768.4".
        std::snprintf(text, sizeof text, value == std::floor(value) ? "%.0f" : "%.1f",
                      double(value));
        return std::string(text);
    };
    const std::string designLine = "Design size of the " + whole(frame.width) + "x" +
                                   whole(frame.height) + " frame: " + whole(design.width) + " x " +
                                   whole(design.height) + " points (origin bottom-left).\n";
    // The raw strings are printed exactly as laid out, including line breaks and column spacing.
    // The text is split in two so the computed line can stand between the key list and the
    // options. New options in parseOptions have to be added here by hand.
    return "Usage: " + program + R"( [OPTIONS]

Runs Vantorelle in a window sized like a phone screen. The mouse is a finger, the wheel
pinch-zooms, Escape or Backspace is the back key, F1 the menu key; minimising the window
sends the game to the background.

Keys and mouse on the board:
  arrows               move the cursor one block (the board scrolls to keep it in view)
  Space, Enter         tap the cursor
  Shift + arrows       paint, as holding the cursor and dragging does
  Tab                  switch between single-block and area mode
  Ctrl+Z               undo
  Ctrl+Y, Ctrl+Shift+Z redo
  + and -              zoom in and out
  P                    pause
  left click           on a block: move the cursor there and tap it
  right click          on a block: move the cursor there and mark the block white
)" + designLine +
           R"(
Options:
  --frame WxH        the phone screen in pixels: 768x1366, 1080x1920 (default), 1080x2160
                     (a tall screen) or any other size
  --scale S          window size = frame x S (default: about 960 pixels high)
  --lang en|zh       the device language (default: the system's)
  --res DIR          the resources: sound/, data/, hd/, fhd/ (default: the build's res/
                     next to this program)
  --data DIR         where the game keeps its files and the device identifier
                     (default: $XDG_DATA_HOME/vantorelle, else ~/.local/share/vantorelle)
  --server URL       the game server's base URL (default: the build's setting)
  --no-videos        no rewarded video is ever ready
  --video-load S     seconds until a simulated rewarded video is ready (default 1.5)
  --video-length S   seconds a simulated rewarded video plays (default 5)
  --offscreen        render without a display; stops after the script, after --frames, or
                     after 600 frames (10 s of game time)
  --frames N         stop after N frames
  --screenshot FILE  write the last frame to FILE (PNG); with --script, the frame the
                     script ends on
  --script FILE      play the input steps in FILE, then stop (offscreen) or keep running
  --shots DIR        where the script's screenshots go (default: the current directory)
  --print-startup    print the time from process start to the first frame of the first scene
  --frame-count FILE keep the number of the frame being run in FILE, rewritten every frame
                     (how far a run got that was stopped from outside; --frames replays it)
  --help             this text

Script steps, one a line, in design points of the frame (its size is given above; with
--frame, of that frame), origin bottom-left; '#' starts a comment:
  tap X Y                      a finger down and, one frame later, up
  drag X1 Y1 X2 Y2 [X Y ...]   down at the first point, along the others, up at the last
  hold X Y SECONDS             down, held, up
  pinch X Y SCALE              two fingers around (X, Y) spreading by SCALE (< 1 closes)
  key NAME|CODE                a key pressed and released: back, menu, left, right, up,
                               down, space, enter, tab, plus, minus, shift, ctrl, p, y, z
  key-down NAME | key-up NAME  a key pressed and held, and released (shift with arrows)
  wait SECONDS | wait-frames N
  screenshot NAME              the next drawn frame as NAME.png
  background SECONDS           to the background and back after SECONDS (wall clock)
  quit                         end the run
)";
}

}  // namespace vantorelle::desktop
