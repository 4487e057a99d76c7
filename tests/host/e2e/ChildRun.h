#pragma once

// A program run to its end with a time-out, its output kept in files: the real executables the
// end-to-end tests play (the desktop host, java with the Java host).

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace vantorelle::e2e {

struct RunResult {
    // The exit code; -1 when the program did not exit by itself.
    int code = -1;
    bool timedOut = false;
    std::string out;
    std::string err;
};

// Starts the program with its output in stdout.txt and stderr.txt of `dir`: its pid, or -1
// when it could not start. The caller waits for it.
pid_t spawnWithOutput(std::vector<std::string> arguments, const std::filesystem::path& dir);

// Runs the program with its output in stdout.txt and stderr.txt of `dir`; killed when it
// outlives `limit`.
RunResult runChild(std::vector<std::string> arguments, const std::filesystem::path& dir,
                   std::chrono::seconds limit);

}  // namespace vantorelle::e2e
