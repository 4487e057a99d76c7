/*
 * Starts a program with its two output streams sent to files and, for runChild(), polls it until
 * it ends or the time limit passes. The files are read back only after that, so the result holds
 * the whole output, including what a killed program had written.
 */
#include "tests/host/e2e/ChildRun.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <thread>
#include <utility>

extern char** environ;

namespace vantorelle::e2e {

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

pid_t spawnWithOutput(std::vector<std::string> arguments, const fs::path& dir) {
    // posix_spawn() wants a null-terminated list of writable strings. The pointers lead into
    // `arguments`, which must stay unchanged until the call returns.
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const fs::path out = dir / "stdout.txt";
    const fs::path err = dir / "stderr.txt";
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = 0;
    // The first argument is also the path to run, with no search through PATH, so the list must
    // not be empty.
    const bool started = posix_spawn(&child, argv[0], &files, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&files);
    return started ? child : -1;
}

RunResult runChild(std::vector<std::string> arguments, const fs::path& dir,
                   std::chrono::seconds limit) {
    RunResult result;
    const pid_t child = spawnWithOutput(std::move(arguments), dir);
    if (child > 0) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        int status = 0;
        pid_t done = 0;
        // With WNOHANG the result is 0 while the child still runs, its pid once it has ended and
        // -1 on an error.
        while ((done = waitpid(child, &status, WNOHANG)) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                result.timedOut = true;
                kill(child, SIGKILL);
                // A killed child has to be waited for as well, or it stays a zombie. `done` is
                // still 0 here, so the code keeps its -1.
                waitpid(child, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (done == child && WIFEXITED(status)) {
            result.code = WEXITSTATUS(status);
        }
    }
    result.out = readFile(dir / "stdout.txt");
    result.err = readFile(dir / "stderr.txt");
    return result;
}

}  // namespace vantorelle::e2e
