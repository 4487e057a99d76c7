/*
 * Reads the input script of the desktop host into a list of steps; nothing is played here.
 * loadScript reads the file and passes its text to parseScript, which cuts it into lines, drops
 * comments and blanks, and gives the words of each remaining line to a fresh LineParser. Words are
 * views into that text, while the finished steps hold their own copies, so the text may go once
 * parsing is over. The first bad line ends the parse: its reason gets the line number in
 * parseScript and the path in loadScript.
 */
#include "host/desktop/Script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

#include "engine/events/EventKeyboard.h"

namespace vantorelle::desktop {

namespace {

// Screenshots and frame counts are bounded so a typo cannot stall a run for days.
constexpr double kMaxSeconds = 3600;
// The same hour as kMaxSeconds, at 60 frames a second.
constexpr long long kMaxFrames = 216000;
// Compared with the absolute value, so negative coordinates are allowed.
constexpr double kMaxCoordinate = 100000;

// Keys by name: the phone's two and the ones the desktop plays with.
struct KeyName {
    std::string_view name;
    engine::KeyCode key;
};
constexpr KeyName kKeyNames[] = {
    {"back", engine::KeyCode::Back},   {"menu", engine::KeyCode::Menu},
    {"left", engine::KeyCode::Left},   {"right", engine::KeyCode::Right},
    {"up", engine::KeyCode::Up},       {"down", engine::KeyCode::Down},
    {"space", engine::KeyCode::Space}, {"enter", engine::KeyCode::Enter},
    {"tab", engine::KeyCode::Tab},     {"plus", engine::KeyCode::Plus},
    {"minus", engine::KeyCode::Minus}, {"shift", engine::KeyCode::Shift},
    {"ctrl", engine::KeyCode::Ctrl},   {"p", engine::KeyCode::P},
    {"y", engine::KeyCode::Y},         {"z", engine::KeyCode::Z},
};
// Shown in error messages; it repeats the names of kKeyNames by hand, so a new key goes in both.
constexpr std::string_view kKeyUsage =
    "back|menu|left|right|up|down|space|enter|tab|plus|minus|shift|ctrl|p|y|z|CODE";

// The words point into `line` and are valid only as long as its text. A carriage return counts as
// a blank, so files with Windows line ends parse alike.
std::vector<std::string_view> splitWords(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r')) {
            ++at;
        }
        std::size_t end = at;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') {
            ++end;
        }
        // After trailing blanks the end is reached with no word begun, and nothing is added.
        if (end > at) {
            words.push_back(line.substr(at, end - at));
        }
        at = end;
    }
    return words;
}

// The word must be used up entirely: "12px" is refused, and so are "inf" and "nan", which
// from_chars would take.
std::optional<double> number(std::string_view word) {
    double value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// "1.5" fails because parsing stops at the dot, and a number beyond long long is an error; the
// sign is left to the callers to check.
std::optional<long long> integer(std::string_view word) {
    long long value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size()) {
        return std::nullopt;
    }
    return value;
}

// A screenshot name becomes a file in the screenshot folder: one plain file name, no path.
bool isPlainFileName(std::string_view name) {
    // "." and ".." consist of allowed characters, so they have to be refused by name.
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    for (const char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
        if (!plain) {
            return false;
        }
    }
    return true;
}

// Parses one line and is then thrown away: points are appended to step_, so a second parse would
// add to those of the first. The methods check the number of words before they index them.
class LineParser {
public:
    LineParser(std::vector<std::string_view> words, int line) : words_(std::move(words)) {
        step_.line = line;
    }

    // The step, or nullopt with the reason in `error_`.
    std::optional<ScriptStep> parse() {
        // Needs at least one word; parseScript skips lines that have none.
        const std::string_view verb = words_[0];
        using Kind = ScriptStep::Kind;
        if (verb == "tap") {
            return points(Kind::Tap, 1, 1);
        }
        if (verb == "drag") {
            return points(Kind::Drag, 2, 0);
        }
        if (verb == "hold") {
            return pointWithAmount(Kind::Hold, "SECONDS", 0, kMaxSeconds);
        }
        if (verb == "pinch") {
            return pointWithAmount(Kind::Pinch, "SCALE", 0.05, 20);
        }
        if (verb == "key") {
            return key(Kind::Key, verb);
        }
        if (verb == "key-down") {
            return key(Kind::KeyDown, verb);
        }
        if (verb == "key-up") {
            return key(Kind::KeyUp, verb);
        }
        if (verb == "wait") {
            return seconds(Kind::Wait, "wait");
        }
        if (verb == "background") {
            return seconds(Kind::Background, "background");
        }
        if (verb == "wait-frames") {
            return frames();
        }
        if (verb == "screenshot") {
            return screenshot();
        }
        if (verb == "quit") {
            return words_.size() == 1 ? std::optional(make(Kind::Quit))
                                      : fail("quit takes nothing");
        }
        return fail("unknown step '" + std::string(verb) + "'");
    }

    const std::string& error() const { return error_; }

private:
    ScriptStep make(ScriptStep::Kind kind) {
        step_.kind = kind;
        return step_;
    }

    std::optional<ScriptStep> fail(std::string message) {
        error_ = std::move(message);
        return std::nullopt;
    }

    // Reads the words at `at` and at + 1, which the caller has checked to exist. It sets error_
    // itself because fail returns a step, so callers just pass the nullopt on.
    std::optional<engine::Vec2> point(std::size_t at) {
        const std::optional<double> x = number(words_[at]);
        const std::optional<double> y = number(words_[at + 1]);
        if (!x || !y || std::fabs(*x) > kMaxCoordinate || std::fabs(*y) > kMaxCoordinate) {
            error_ = "'" + std::string(words_[at]) + " " + std::string(words_[at + 1]) +
                     "' is not a point X Y";
            return std::nullopt;
        }
        return engine::Vec2(static_cast<float>(*x), static_cast<float>(*y));
    }

    // At least `least` points, and at most `most` (0: no limit).
    std::optional<ScriptStep> points(ScriptStep::Kind kind, std::size_t least, std::size_t most) {
        // The verb is not counted. "drag 1 2 3" has three values and fails as odd; "tap 1 2 3 4"
        // makes two points, more than the one allowed.
        const std::size_t values = words_.size() - 1;
        const std::string usage =
            kind == ScriptStep::Kind::Tap ? "tap X Y" : "drag X1 Y1 X2 Y2 [X Y ...]";
        if (values % 2 != 0 || values / 2 < least || (most > 0 && values / 2 > most)) {
            return fail("expected " + usage);
        }
        for (std::size_t at = 1; at < words_.size(); at += 2) {
            const std::optional<engine::Vec2> p = point(at);
            if (!p) {
                return std::nullopt;
            }
            step_.points.push_back(*p);
        }
        return make(kind);
    }

    std::optional<ScriptStep> pointWithAmount(ScriptStep::Kind kind, const char* what, double low,
                                              double high) {
        const std::string usage =
            std::string(kind == ScriptStep::Kind::Hold ? "hold" : "pinch") + " X Y " + what;
        if (words_.size() != 4) {
            return fail("expected " + usage);
        }
        const std::optional<engine::Vec2> p = point(1);
        if (!p) {
            return std::nullopt;
        }
        const std::optional<double> amount = number(words_[3]);
        // Both limits are included, so "hold 10 20 0" is valid.
        if (!amount || *amount < low || *amount > high) {
            std::ostringstream range;
            range << what << " must be a number from " << low << " to " << high;
            return fail(range.str());
        }
        step_.points.push_back(*p);
        step_.amount = *amount;
        return make(kind);
    }

    std::optional<ScriptStep> key(ScriptStep::Kind kind, std::string_view verb) {
        const std::string usage = "expected " + std::string(verb) + " " + std::string(kKeyUsage);
        if (words_.size() != 2) {
            return fail(usage);
        }
        // Names are tried first and must match in lower case. Any other word has to be a positive
        // code that fits in 31 bits; either way the key ends up in the step's count, so "key 65"
        // stores 65.
        const auto named = std::find_if(std::begin(kKeyNames), std::end(kKeyNames),
                                        [this](const KeyName& k) { return k.name == words_[1]; });
        if (named != std::end(kKeyNames)) {
            step_.count = static_cast<long long>(named->key);
        } else if (const std::optional<long long> code = integer(words_[1]);
                   code && *code > 0 && *code <= 0x7fffffff) {
            step_.count = *code;
        } else {
            return fail(usage + ", got '" + std::string(words_[1]) + "'");
        }
        return make(kind);
    }

    std::optional<ScriptStep> seconds(ScriptStep::Kind kind, const std::string& verb) {
        // The word count is tested first, so a missing value ends in the message below instead of
        // a read past the words.
        const std::optional<double> value = words_.size() == 2 ? number(words_[1]) : std::nullopt;
        if (!value || *value < 0 || *value > kMaxSeconds) {
            return fail("expected " + verb + " SECONDS (0 to 3600)");
        }
        step_.amount = *value;
        return make(kind);
    }

    std::optional<ScriptStep> frames() {
        const std::optional<long long> value =
            words_.size() == 2 ? integer(words_[1]) : std::nullopt;
        if (!value || *value < 0 || *value > kMaxFrames) {
            return fail("expected wait-frames N (0 to 216000)");
        }
        step_.count = *value;
        return make(ScriptStep::Kind::WaitFrames);
    }

    std::optional<ScriptStep> screenshot() {
        if (words_.size() != 2 || !isPlainFileName(words_[1])) {
            return fail("expected screenshot NAME (letters, digits, '-', '_' and '.')");
        }
        step_.name = std::string(words_[1]);
        // "board" becomes "board.png" and "board.png" stays. The length test comes first because
        // size() - 4 would wrap around for a shorter name. The comparison heeds case, so "a.PNG"
        // becomes "a.PNG.png".
        if (step_.name.size() < 4 || step_.name.substr(step_.name.size() - 4) != ".png") {
            step_.name += ".png";
        }
        return make(ScriptStep::Kind::Screenshot);
    }

    std::vector<std::string_view> words_;
    ScriptStep step_;
    std::string error_;
};

}  // namespace

// Gives all the steps or none. A text with only blanks and comments yields an empty list, not a
// failure, and `error` may be null.
std::optional<std::vector<ScriptStep>> parseScript(std::string_view text, std::string* error) {
    std::vector<ScriptStep> steps;
    int lineNumber = 0;
    std::size_t at = 0;
    // In "tap 1 2\nquit" (12 characters) the first line ends at 7 and the next starts at 8; the
    // last ends at 12, which sets `at` to 13 and stops the loop. When `at` equals the size, substr
    // gives an empty line, which is skipped.
    while (at <= text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        // Counted before blank lines are skipped, so messages give the line's number in the file.
        ++lineNumber;
        // Cuts at the first '#' wherever it stands, so a comment may follow a step on its line.
        if (const std::size_t comment = line.find('#'); comment != std::string_view::npos) {
            line = line.substr(0, comment);
        }
        std::vector<std::string_view> words = splitWords(line);
        if (words.empty()) {
            continue;
        }
        LineParser parser(std::move(words), lineNumber);
        std::optional<ScriptStep> step = parser.parse();
        if (!step) {
            if (error) {
                *error = "line " + std::to_string(lineNumber) + ": " + parser.error();
            }
            return std::nullopt;
        }
        steps.push_back(std::move(*step));
    }
    return steps;
}

std::optional<std::vector<ScriptStep>> loadScript(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) {
            *error = path + ": cannot read the script";
        }
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string reason;
    std::optional<std::vector<ScriptStep>> steps = parseScript(text.str(), &reason);
    if (!steps && error) {
        *error = path + ": " + reason;
    }
    return steps;
}

}  // namespace vantorelle::desktop
