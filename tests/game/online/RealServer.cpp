/*
 * Runs the server program as a child process and waits until its log names the address it listens
 * on. The constructor makes a temporary directory, forks, execs the program there with its log in
 * a file, and polls that file. A failed step does not throw: it fills why_ and leaves baseUrl_
 * empty. The destructor goes by pid_ and dataDir_, so it undoes only the steps that were reached.
 */
#include "RealServer.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace online_test {

namespace {

constexpr const char* kMarker = "listening on ";
// Only keeps a broken server from hanging the suite.
constexpr auto kStartLimit = std::chrono::seconds(20);

}  // namespace

std::string RealServer::executable() {
    return std::string(VANTORELLE_TEST_BUILD_DIR) + "/server/vantorelle-server";
}

RealServer::RealServer(const std::vector<std::string>& arguments) {
    const std::string program = executable();
    if (access(program.c_str(), X_OK) != 0) {
        why_ = "no server executable at " + program;
        return;
    }
    // mkdtemp writes the real name over the X's in this buffer. dataDir_ is set only after it
    // succeeds, so the destructor has nothing to remove otherwise.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "online-server-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        why_ = "mkdtemp failed";
        return;
    }
    dataDir_ = pattern;

    // The log goes to a file, read here for the start-up line, which names the port.
    const std::string logPath = dataDir_ + "/server.log";
    pid_ = fork();
    if (pid_ == 0) {
        int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (log >= 0) {
            dup2(log, STDERR_FILENO);
        }
        std::vector<std::string> line = {
            program, "--listen", "127.0.0.1:0", "--data-dir", dataDir_, "--threads", "8"};
        line.insert(line.end(), arguments.begin(), arguments.end());
        // These pointers lead into the strings of `line`, which must not change from here until
        // execv.
        std::vector<char*> argv;
        for (std::string& argument : line) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only when execv failed. _exit leaves out the exit handlers and stdio buffers
        // copied from the test process.
        _exit(127);
    }
    if (pid_ < 0) {
        why_ = "fork failed";
        return;
    }
    std::string output;
    const auto limit = std::chrono::steady_clock::now() + kStartLimit;
    while (baseUrl_.empty() && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(logPath);
        output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        std::size_t marker = output.find(kMarker);
        if (marker == std::string::npos) {
            continue;
        }
        std::size_t start = marker + std::string(kMarker).size();
        // The space after the address shows that it was written in full; a line cut short is read
        // again 10 ms later.
        std::size_t end = output.find(' ', start);
        if (end != std::string::npos) {
            baseUrl_ = output.substr(start, end - start);
        }
    }
    if (baseUrl_.empty()) {
        why_ = "the server did not start: " + output;
    }
}

RealServer::~RealServer() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        // The server must have ended before its directory is removed below.
        waitpid(pid_, &status, 0);
    }
    if (!dataDir_.empty()) {
        std::error_code error;
        std::filesystem::remove_all(dataDir_, error);
    }
}

}  // namespace online_test
