#pragma once

namespace engine {

// Holds back the ALSA library's own messages for its lifetime. Opening the sound output on a
// machine without a sound card makes ALSA print a line for every step of its configuration
// that failed (eight on a plain Debian system); the player says what that means once, in a
// line of its own. Main thread; not nested.
class QuietAlsa {
public:
    QuietAlsa();
    ~QuietAlsa();
    QuietAlsa(const QuietAlsa&) = delete;
    QuietAlsa& operator=(const QuietAlsa&) = delete;
};

}  // namespace engine
