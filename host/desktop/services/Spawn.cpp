/*
 * Starts a program as a child process and later checks, without blocking, whether it has ended.
 * spawnUrlOpener() filters the address before passing it to spawnProgram(); the id that comes back
 * is meant for reapIfExited().
 */
#include "host/desktop/services/Spawn.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace vantorelle::desktop {

std::optional<pid_t> spawnProgram(const std::string& program,
                                  const std::vector<std::string>& arguments, std::string* error) {
    std::vector<char*> argv;
    // Two extra slots: the program's name in front and the null that ends the list.
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    // posix_spawnp returns the error number instead of setting errno, so the message is made from
    // `failed`.
    const int failed =
        posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (failed != 0) {
        if (error) {
            *error = "cannot start " + program + ": " + std::strerror(failed);
        }
        return std::nullopt;
    }
    return child;
}

bool reapIfExited(pid_t child) {
    int status = 0;
    pid_t done = 0;
    do {
        // WNOHANG makes waitpid return 0 while the child still runs, the one result reported as
        // false.
        done = waitpid(child, &status, WNOHANG);
    } while (done < 0 && errno == EINTR);
    // Also done when the child is no longer ours to wait for (ECHILD).
    return done != 0;
}

std::optional<pid_t> spawnUrlOpener(const std::string& url, std::string* error) {
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
        if (error) {
            *error = "not a web address: " + url;
        }
        return std::nullopt;
    }
    return spawnProgram("xdg-open", {url}, error);
}

}  // namespace vantorelle::desktop
